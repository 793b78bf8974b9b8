// SPDX-License-Identifier: MIT
// A host module whose record names no version, as a module of some other
// build might: the program must refuse it rather than read the null.

#include "entry/host_module.hpp"

namespace {

int canRun() { return 1; }

int run(int /*optionCount*/, const char* const* /*options*/, const char* /*defaultPictureDir*/) {
  return 0;
}

const dalmoret::HostModule kModule = {dalmoret::kHostModuleInterface, nullptr, canRun, run};

}  // namespace

extern "C" __attribute__((visibility("default"))) const dalmoret::HostModule* dalmoretHostModule() {
  return &kModule;
}
