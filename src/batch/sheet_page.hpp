// SPDX-License-Identifier: MIT
#pragma once

#include <iosfwd>
#include <string>

#include "batch/batch_line.hpp"
#include "sheet/winding_sheet.hpp"

namespace dalmoret {

// The options of `dalmoret --sheet-html`, as the command line reads them.
struct SheetPageOptions {
  bool help = false;       // --help: the usage, no page
  SheetSettings settings;  // --hz
  BatchInputs design;      // V1 V2 I
  // The command line's refusal of these options or values, said in the
  // page's voice; empty when they were accepted.
  std::string refusal;
};

// `dalmoret --sheet-html V1 V2 I [--hz 60]`: the winding sheet of one design
// as a printable HTML page on `output`. Refusals and failures go to `errors`.
// Returns the exit status: 0; 2 when the command line was refused; 1 when the
// design has no sheet (it stopped with a run-time error, or has no primary
// turns) or the page could not be written.
int runSheetPage(const SheetPageOptions& options, int output, std::ostream& errors);

}  // namespace dalmoret
