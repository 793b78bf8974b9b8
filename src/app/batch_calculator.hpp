#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace dalmoret {

// `dalmoret --calc [--json] [V1 V2 I]`: computes designs without a screen.
// `arguments` are those after "--calc". Returns the exit status: 0; 2 when a
// line or the command line was refused; 1 when the results could not be written.
int runBatchCalculator(const std::vector<std::string>& arguments, std::istream& input,
                       std::ostream& output, std::ostream& errors);

}  // namespace dalmoret
