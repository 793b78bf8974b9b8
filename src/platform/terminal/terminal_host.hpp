#pragma once

#include <string>
#include <vector>

#include "platform/host.hpp"

namespace dalmoret {

// True when standard input and output are both terminals.
bool terminalAvailable();

// Runs the program in the terminal. `arguments` are the options after
// "--terminal" (--pictures DIR only); `defaultPictureDir` is where the picture
// files are when --pictures is not given. Returns the exit status.
int runTerminal(const std::vector<std::string>& arguments, const std::string& defaultPictureDir,
                ProgramRunner runProgram);

}  // namespace dalmoret
