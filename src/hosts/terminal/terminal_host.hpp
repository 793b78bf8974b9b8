// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "host/host.hpp"
#include "hosts/terminal/terminal_options.hpp"

namespace dalmoret {

// True when standard input and output are both terminals.
bool terminalAvailable();

// Runs the program in the terminal. `options.graphics` chooses how the
// screen is shown (automatic: an image where the terminal says it can show
// one, characters otherwise). `defaultPictureDir` is where the picture files
// are when --pictures is not given. Returns the exit status: 2 for no
// terminal, or a terminal that cannot place the cursor (TERM unset or dumb).
int runTerminal(const TerminalOptions& options, const std::string& defaultPictureDir,
                ProgramRunner runProgram);

}  // namespace dalmoret
