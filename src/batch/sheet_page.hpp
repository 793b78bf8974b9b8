// SPDX-License-Identifier: MIT
#pragma once

#include <iosfwd>
#include <string>

#include "batch/batch_line.hpp"
#include "batch/batch_design.hpp"

namespace dalmoret {

// The options of `dalmoret --sheet-html`, as the command line reads them.
struct SheetPageOptions {
  bool help = false;  // --help: the usage, no page
  int hz = 50;        // --hz: 50 or 60
  BatchInputs design;  // V1 V2 I, each also as typed
  // The command line's refusal of these options or values, said in the
  // page's voice; empty when they were accepted.
  std::string refusal;
};

// `dalmoret --sheet-html V1 V2 I [--hz 60]`: the winding design of a
// primary of V1 volts and one secondary of V2 volts and I amperes, as a
// printable HTML page on `output`. Refusals and failures go to `errors`.
// Returns the exit status: 0; 2 when the command line or the request was
// refused; 1 when the page could not be written.
int runSheetPage(const SheetPageOptions& options, int output, std::ostream& errors);

}  // namespace dalmoret
