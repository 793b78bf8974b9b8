// SPDX-License-Identifier: MIT
#pragma once

// The printable sheet of the design the result screens show, from the values
// the user typed: the one place that knows which sheet that is.

#include <string>

#include "host/host.hpp"
#include "runtime/result.hpp"

namespace dalmoret {

// The sheet as one printable HTML page (UTF-8), the page `dalmoret
// --sheet-html V1 V2 I` writes for the same values at 50 Hz. Refused, in a
// sentence, when the design has no sheet.
Result<std::string> printableSheetOfDesign(const TypedDesign& design);

// The file name of that sheet without its extension, from the design's
// figures alone: "hoja-230V-12V-2A", "hoja-230V-12V-0.5A".
std::string sheetFileStem(const TypedDesign& design);

}  // namespace dalmoret
