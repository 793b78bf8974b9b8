// SPDX-License-Identifier: MIT
// dalmoret-terminal.so: the terminal host as a module of its own, the only
// part of the program linked to the terminal database (tinfo).

#include <string>

#include "entry/command_line.hpp"
#include "entry/host_module.hpp"
#include "entry/host_module_entry.hpp"
#include "hosts/terminal/terminal_host.hpp"
#include "program/program.hpp"

namespace {

int canRun() { return dalmoret::hostModuleCanRun(dalmoret::terminalAvailable); }

int runOnHost(const dalmoret::CommandLine& line, const std::string& defaultPictureDir) {
  return dalmoret::runTerminal(line.terminal, defaultPictureDir, dalmoret::runProgramOnHost);
}

int run(int optionCount, const char* const* options, const char* defaultPictureDir) {
  return dalmoret::runHostModule(dalmoret::RunMode::terminal, runOnHost, optionCount, options,
                                 defaultPictureDir);
}

const dalmoret::HostModule kModule = {dalmoret::kHostModuleInterface, DALMORET_VERSION, canRun,
                                      run};

}  // namespace

DALMORET_HOST_MODULE_EXPORT const dalmoret::HostModule* dalmoretHostModule() { return &kModule; }
