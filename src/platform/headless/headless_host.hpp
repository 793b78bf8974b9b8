#pragma once

#include <string>
#include <vector>

#include "platform/host.hpp"

namespace dalmoret {

// `dalmoret --headless ...`: runs the program with keys from a script and the
// screen written as PNG shots. `arguments` are those after "--headless";
// `defaultPictureDir` is where the picture files are when --pictures is not
// given. Returns the exit status.
int runHeadless(const std::vector<std::string>& arguments, const std::string& defaultPictureDir,
                ProgramRunner runProgram);

}  // namespace dalmoret
