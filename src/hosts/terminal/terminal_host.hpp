// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "host/host.hpp"

namespace dalmoret {

// True when standard input and output are both terminals.
bool terminalAvailable();

// Runs the program in the terminal. `arguments` are the options after
// "--terminal": --pictures DIR, and --graphics=auto|kitty|sixel|iterm|blocks,
// which chooses how the screen is shown (auto: an image where the terminal
// says it can show one, characters otherwise). `defaultPictureDir` is where
// the picture files are when --pictures is not given. Returns the exit
// status: 2 for a bad option, no terminal, or a terminal that cannot place
// the cursor (TERM unset or dumb).
int runTerminal(const std::vector<std::string>& arguments, const std::string& defaultPictureDir,
                ProgramRunner runProgram);

}  // namespace dalmoret
