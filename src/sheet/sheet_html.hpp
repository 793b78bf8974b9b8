// SPDX-License-Identifier: MIT
#pragma once

// The winding sheet as HTML: the same figures and warnings as the plain form,
// in tables, with two drawings in inline SVG -- the lamination with its
// dimensions, and a cut through the window with the bobbin, the primary's
// layers, the insulation and the secondary's layers to scale. No script, no
// link to anything outside: the page prints as it is, offline.

#include <string>

#include "sheet/winding_sheet.hpp"

namespace dalmoret {

// The sheet alone, for a page of its own or to be shown inside another page:
// one <section class="winding-sheet"> holding the heading, the estimate line,
// the warnings, the drawings and the tables. The drawings need no style sheet;
// the tables look as meant with windingSheetHtmlStyle.
std::string windingSheetHtmlFragment(const WindingSheet& sheet);

// The style rules of the fragment, every selector under .winding-sheet, for
// the screen and for print.
std::string windingSheetHtmlStyle();

// One printable A4 page holding the fragment and its style (UTF-8).
std::string windingSheetHtmlPage(const WindingSheet& sheet);

}  // namespace dalmoret
