// SPDX-License-Identifier: MIT
// dalmoret-window.so: the window host as a module of its own, the only part
// of the program linked to SDL and the libraries behind it.

#include <string>

#include "entry/command_line.hpp"
#include "entry/host_module.hpp"
#include "entry/host_module_entry.hpp"
#include "hosts/window/window_host.hpp"
#include "program/program.hpp"

namespace {

int canRun() { return dalmoret::hostModuleCanRun(dalmoret::windowAvailable); }

int runOnHost(const dalmoret::CommandLine& line, const std::string& defaultPictureDir) {
  return dalmoret::runWindow(line.window, defaultPictureDir, dalmoret::runProgramOnHost);
}

int run(int optionCount, const char* const* options, const char* defaultPictureDir) {
  return dalmoret::runHostModule(dalmoret::RunMode::window, runOnHost, optionCount, options,
                                 defaultPictureDir);
}

const dalmoret::HostModule kModule = {dalmoret::kHostModuleInterface, DALMORET_VERSION, canRun,
                                      run};

}  // namespace

DALMORET_HOST_MODULE_EXPORT const dalmoret::HostModule* dalmoretHostModule() { return &kModule; }
