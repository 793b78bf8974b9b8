// SPDX-License-Identifier: MIT
#pragma once

// What the entry point of every host module does alike (host_module.hpp
// says why only plain C crosses): the module's C++ world starts here and ends
// here, whatever happens inside it.

#include <string>

#include "entry/command_line.hpp"

// The module's one exported symbol; everything else in it stays inside.
#define DALMORET_HOST_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace dalmoret {

// A host run on its record of the command line.
using HostRun = int (*)(const CommandLine& line, const std::string& defaultPictureDir);

// Starts the module's translations (its own copy of the runtime layer),
// reads the options the program handed over (hostOptionWords) back into the
// record of `host`, runs `run` on it and returns its exit status. An
// exception that escapes the host is said on standard error, as main says
// it, and gives ExitStatus::failure. The module's standard streams are
// flushed before the program goes on.
int runHostModule(RunMode host, HostRun run, int optionCount, const char* const* options,
                  const char* defaultPictureDir) noexcept;

// 1 when `available` says yes, 0 when it says no or fails.
int hostModuleCanRun(bool (*available)()) noexcept;

}  // namespace dalmoret
