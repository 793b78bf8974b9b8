// SPDX-License-Identifier: MIT
// dalmoret-headless.so: the headless host (keys from a script, screens as PNG
// files) as a module of its own, loaded for --headless.

#include "entry/host_module.hpp"
#include "entry/host_module_entry.hpp"
#include "hosts/headless/headless_host.hpp"

namespace {

// Needs nothing of the machine: it runs wherever the program runs.
int canRun() { return 1; }

int run(int optionCount, const char* const* options, const char* defaultPictureDir) {
  return dalmoret::runHostModule(dalmoret::runHeadless, optionCount, options, defaultPictureDir);
}

const dalmoret::HostModule kModule = {dalmoret::kHostModuleInterface, DALMORET_VERSION, canRun,
                                      run};

}  // namespace

DALMORET_HOST_MODULE_EXPORT const dalmoret::HostModule* dalmoretHostModule() { return &kModule; }
