// SPDX-License-Identifier: MIT
#include "hosts/window/window_module.hpp"

#include "hosts/window/window_host.hpp"

namespace {

// Hands the window functions out through one constant table, whose values must follow the field
// order of WindowModule.
const dalmoret::WindowModule kModule = {
    dalmoret::kWindowModuleInterface,
    DALMORET_VERSION,
    dalmoret::windowAvailable,
    dalmoret::runWindow,
};

}  // namespace

// C linkage keeps the name unmangled, so it must equal kWindowModuleEntry.
extern "C" __attribute__((visibility("default"))) const dalmoret::WindowModule*
dalmoretWindowModule() {
  return &kModule;
}
