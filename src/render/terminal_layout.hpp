// SPDX-License-Identifier: MIT
#pragma once

// How the screen looks in a terminal made of character cells: the layout
// that the terminal's size allows, and the whole frame of cells for a
// ScreenView. Pure: no terminal is needed.

#include "host/host.hpp"
#include "render/terminal_cells.hpp"

namespace dalmoret {

// How the graphics screen is laid out in characters, chosen by the size.
enum class TerminalLayout {
  exact,     // at least 320x100: 1x2 pixels a cell, upper half blocks
  quadrant,  // at least 160x100: 2x2 pixels a cell, quadrant blocks
  dots,      // at least 160x50: 2x4 pixels a cell, braille dots
  compact,   // at least 80x22: one text cell in two or more terminal cells, a row in one,
             // blank rows left out on fewer than 25 rows
  tooSmall,  // a notice instead of the screen
};

TerminalLayout graphicsLayout(TerminalSize size);
// The text screen needs 80 columns (one per text column at 80, two at 40)
// and 22 rows (blank rows left out on fewer than 25).
bool textScreenFits(TerminalSize size);

// The whole terminal for `view`: the screen centred in the layout the size
// allows. The notice for a terminal too small for any layout is in Spanish.
TerminalFrame renderFrame(const ScreenView& view, TerminalSize size, CharacterSet characters);

}  // namespace dalmoret
