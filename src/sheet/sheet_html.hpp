// SPDX-License-Identifier: MIT
#pragma once

// The winding design as HTML: the assumptions it rests on, its warnings, two
// drawings in inline SVG -- the chosen lamination with its dimensions, and a
// cut through the window with every winding, the bobbin (its tube, flanges,
// and the split bobbin's wall or the margins) and the tapes, to scale -- a
// column of figures for each winding, the core, window, losses, fuses and
// safety distances, the builder's notes and the list of materials. No
// script, no link to anything outside: the page prints as it is, offline.

#include <string>

#include "winding/winding_design.hpp"

namespace dalmoret {

// The sheet alone, for a page of its own or to be shown inside another page:
// one <section class="winding-sheet"> holding the heading, the assumptions,
// the warnings, the drawings and the tables. The drawings need no style
// sheet; the tables look as meant with windingSheetHtmlStyle.
std::string windingSheetHtmlFragment(const WindingDesign& design);

// The style rules of the fragment, every selector under .winding-sheet, for
// the screen and for print.
std::string windingSheetHtmlStyle();

// One printable A4 page holding the fragment and its style (UTF-8).
std::string windingSheetHtmlPage(const WindingDesign& design);

}  // namespace dalmoret
