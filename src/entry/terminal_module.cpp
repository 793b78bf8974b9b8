// SPDX-License-Identifier: MIT
// dalmoret-terminal.so: the terminal host as a module of its own, the only
// part of the program linked to the terminal database (tinfo).

#include "entry/host_module.hpp"
#include "entry/host_module_entry.hpp"
#include "hosts/terminal/terminal_host.hpp"

namespace {

int canRun() { return dalmoret::hostModuleCanRun(dalmoret::terminalAvailable); }

int run(int optionCount, const char* const* options, const char* defaultPictureDir) {
  return dalmoret::runHostModule(dalmoret::runTerminal, optionCount, options, defaultPictureDir);
}

const dalmoret::HostModule kModule = {dalmoret::kHostModuleInterface, DALMORET_VERSION, canRun,
                                      run};

}  // namespace

DALMORET_HOST_MODULE_EXPORT const dalmoret::HostModule* dalmoretHostModule() { return &kModule; }
