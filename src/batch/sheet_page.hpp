// SPDX-License-Identifier: MIT
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace dalmoret {

// `dalmoret --sheet-html V1 V2 I [--hz 60]`: the winding design of a
// primary of V1 volts and one secondary of V2 volts and I amperes, as a
// printable HTML page on `output`. Refusals and failures go to `errors`.
// Returns the exit status: 0; 2 when the command line or the request was
// refused; 1 when the page could not be written.
int runSheetPage(const std::vector<std::string>& arguments, int output, std::ostream& errors);

}  // namespace dalmoret
