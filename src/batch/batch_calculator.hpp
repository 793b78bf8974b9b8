// SPDX-License-Identifier: MIT
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace dalmoret {

// `dalmoret --calc [--json | --csv] [--all] [--jobs N] [V1 V2 I]`: computes
// designs without a screen. `arguments` are those of the mode. Designs are
// read from the descriptor `input` when no values are given, and written to
// `output`; refusals and failures go to `errors`. Returns the exit status: 0;
// 2 when a line or the command line was refused; otherwise 1 when a design
// stopped with a run-time error, the input could not be read or the output
// could not be written.
int runBatchCalculator(const std::vector<std::string>& arguments, int input, int output,
                       std::ostream& errors);

}  // namespace dalmoret
