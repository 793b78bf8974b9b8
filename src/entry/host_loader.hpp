// SPDX-License-Identifier: MIT
#pragma once

// Finds and loads a host's module (dalmoret-<host>.so) the first time that
// host is asked for: from the installation (lib/.../dalmoret/hosts beside the
// program's bin directory) or, in a build tree, beside the program. Only
// those two places are tried; no search path or environment variable can
// point the program at other code.

#include <string>

#include "entry/host_module.hpp"

namespace dalmoret {

enum class HostName { headless, terminal, window };

// The loaded module, or nullptr with `failure` saying in a sentence why not
// (not installed, a library it needs missing, of another build). Loads each
// module once; later calls give the same answer.
const HostModule* hostModule(HostName host, std::string& failure);

}  // namespace dalmoret
