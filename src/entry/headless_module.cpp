// SPDX-License-Identifier: MIT
// dalmoret-headless.so: the headless host (keys from a script, screens as PNG
// files) as a module of its own, loaded for --headless.

#include <string>

#include "entry/command_line.hpp"
#include "entry/host_module.hpp"
#include "entry/host_module_entry.hpp"
#include "hosts/headless/headless_host.hpp"
#include "program/program.hpp"

namespace {

// Needs nothing of the machine: it runs wherever the program runs.
int canRun() { return 1; }

int runOnHost(const dalmoret::CommandLine& line, const std::string& defaultPictureDir) {
  return dalmoret::runHeadless(line.headless, defaultPictureDir, dalmoret::runProgramOnHost);
}

int run(int optionCount, const char* const* options, const char* defaultPictureDir) {
  return dalmoret::runHostModule(dalmoret::RunMode::headless, runOnHost, optionCount, options,
                                 defaultPictureDir);
}

const dalmoret::HostModule kModule = {dalmoret::kHostModuleInterface, DALMORET_VERSION, canRun,
                                      run};

}  // namespace

DALMORET_HOST_MODULE_EXPORT const dalmoret::HostModule* dalmoretHostModule() { return &kModule; }
