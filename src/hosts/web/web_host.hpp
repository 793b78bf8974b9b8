// SPDX-License-Identifier: MIT
#pragma once

// The page's host: the screen in the page's canvas, keys from the page's
// keyboard events, the bell through Web Audio. Built only for WebAssembly;
// the page script (web/page.js) supplies the browser side.

#include <string>

#include "host/host.hpp"

namespace dalmoret {

// Runs the program with the picture files of `pictureDir` (a folder of the
// virtual file system). When the program ends, its last screen stays in the
// canvas and the program starts afresh once the user asks for it; so this
// never returns.
[[noreturn]] void runWeb(ProgramRunner runProgram, const std::string& pictureDir);

}  // namespace dalmoret
