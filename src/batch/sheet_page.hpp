// SPDX-License-Identifier: MIT
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace dalmoret {

// `dalmoret --sheet-html V1 V2 I [--hz 60]`: the winding sheet of one design
// as a printable HTML page on `output`. Refusals and failures go to `errors`.
// Returns the exit status: 0; 2 when the command line was refused; 1 when the
// design has no sheet (it stopped with a run-time error, or has no primary
// turns) or the page could not be written.
int runSheetPage(const std::vector<std::string>& arguments, int output, std::ostream& errors);

}  // namespace dalmoret
