// SPDX-License-Identifier: MIT
#pragma once

// Finds and loads a host's module (dalmoret-<host>.so) the first time that
// host is asked for: a program in its build tree (beside CMake's
// CMakeCache.txt) from beside itself, an installed program from its
// installation (lib/.../dalmoret/hosts beside its bin directory). Only that
// one place is tried; no search path or environment variable can point the
// program at other code. A module cut short, or whose record does not fit,
// is refused before it can harm the program.

#include <string>

#include "entry/host_module.hpp"

namespace dalmoret {

enum class HostName { headless, terminal, window };

// The loaded module, or nullptr with `failure` saying in a sentence why not
// (not installed, cut short, a library it needs missing, of another build). Loads each
// module once; later calls give the same answer.
const HostModule* hostModule(HostName host, std::string& failure);

}  // namespace dalmoret
