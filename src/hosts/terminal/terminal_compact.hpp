#pragma once

// The compact layout: each 8x8 text cell of the graphics screen in two
// terminal cells, text recognised as its characters. Pure: no terminal is
// needed.

#include <cstdint>

#include "host/host.hpp"
#include "hosts/terminal/terminal_cells.hpp"

namespace dalmoret {

constexpr int kCompactColumns = 80;         // 40 text columns, two terminal columns each
constexpr int kFewestRows = kTextRows - 1;  // row 25 may be left out

// One 8x8 text cell of the graphics screen in the compact layout, shown in
// two terminal cells. A cell of one colour is two blanks in that colour. A
// cell that is one glyph of the font in one colour on colour 0, or such a
// glyph crossed by horizontal and vertical lines of one pixel (the grids of
// the result screens), shows the glyph's character, with box drawing
// characters for the lines in the other terminal cell. Anything else shows
// braille dots (blocks with blocksAndLines), each standing for a 2x2 pixel
// block, in its two most frequent colours.
struct CompactCell {
  TerminalCell left;
  TerminalCell right;
  bool operator==(const CompactCell&) const = default;
};

// `row` 0-24 and `column` 0-39 of the text grid.
CompactCell compactCell(const ScreenView& view, int row, int column, CharacterSet characters);

// What the second terminal column of a two-column text cell shows for the
// character of `code`: blocks and shades repeat, box drawing characters
// carry their horizontal arm on, everything else is a blank.
char32_t continuationOf(std::uint8_t code);

// The graphics screen in the compact layout, centred in `frame.size`.
void renderCompact(const ScreenView& view, TerminalFrame& frame, CharacterSet characters);

}  // namespace dalmoret
