// SPDX-License-Identifier: MIT
#pragma once

// Finds and loads the window module (dalmoret-window.so) the first time the
// window is asked for: from the installation (lib/.../dalmoret/hosts beside
// the program's bin directory) or, in a build tree, beside the program. Only
// those two places are tried; no search path or environment variable can
// point the program at other code.

#include <string>

#include "hosts/window/window_module.hpp"

namespace dalmoret {

// The loaded module, or nullptr with `failure` saying in a sentence why not
// (not installed, a library it needs missing, of another build). Loads once;
// later calls give the same answer.
const WindowModule* windowModule(std::string& failure);

}  // namespace dalmoret
