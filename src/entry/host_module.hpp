// SPDX-License-Identifier: MIT
#pragma once

// Each interactive host is a module of its own (dalmoret-headless.so,
// dalmoret-terminal.so, dalmoret-window.so) that the program loads only when
// that host is chosen, so that --calc, --version and --help load no host's
// libraries. A module holds the whole program sequence and every layer it
// needs, with its own C++ runtime; the program holds another. So only plain C
// crosses between them: numbers, C strings and the functions below, never a
// C++ object, an exception or a call back into the program.

namespace dalmoret {

// Changes whenever HostModule changes shape; a module of another build is
// refused rather than called.
constexpr int kHostModuleInterface = 2;

// The name the module's entry point has in its symbol table.
constexpr const char* kHostModuleEntry = "dalmoretHostModule";

extern "C" {

struct HostModule {
  int interface;        // kHostModuleInterface of the module's build
  const char* version;  // the program version of the module's build
  // 1 when the host can run here (a display, a terminal), else 0.
  int (*canRun)();
  // Runs the program on the host. `options` are the host's options as the
  // program's command line reader handed them over, `defaultPictureDir` the
  // picture folder when --pictures is not given. Returns the exit status;
  // whatever goes wrong inside is said on standard error and becomes a
  // status, never an exception.
  int (*run)(int optionCount, const char* const* options, const char* defaultPictureDir);
};

// The module's entry point, for the program to find with dlsym.
using HostModuleEntry = const HostModule* (*)();

}  // extern "C"

}  // namespace dalmoret
