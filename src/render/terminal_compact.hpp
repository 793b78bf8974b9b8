// SPDX-License-Identifier: MIT
#pragma once

// The compact layout: each 8x8 text cell of the graphics screen in two
// terminal cells, text recognised as its characters. Pure: no terminal is
// needed.

#include <cstdint>
#include <optional>
#include <vector>

#include "host/host.hpp"
#include "render/terminal_cells.hpp"

namespace dalmoret {

constexpr int kCompactColumns = 80;  // 40 text columns, two terminal columns each at least
constexpr int kFewestRows = 22;      // up to three blank rows may be left out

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

// A text cell that holds one glyph of the font in one colour on colour 0,
// perhaps crossed by lines of one pixel: the glyph's code and colour number,
// and the lines' pixels (bit 63 - (8y + x) for pixel x, y of the cell). The
// glyph's own pixels are those of its colour outside the lines.
struct TextCellGlyph {
  std::uint8_t code;
  std::uint8_t colour;
  std::uint64_t linePixels;
};
std::optional<TextCellGlyph> textCellGlyph(const ScreenView& view, int row, int column);

// What the second terminal column of a two-column text cell shows for the
// character of `code`: blocks and shades repeat, box drawing characters
// carry their horizontal arm on, everything else is a blank.
char32_t continuationOf(std::uint8_t code);

// The text rows (from 0) that a terminal of `rows` rows shows: all 25 when
// they fit; else rows are left out, from the bottom up: first the blank ones
// (every pixel colour 0, or on the text screen every cell a blank), then
// those that hold no character, and only then any.
std::vector<int> shownTextRows(const ScreenView& view, int rows);

// The graphics screen in the compact layout, centred in `frame.size`: each
// text cell in as many whole terminal columns as 40 of them leave room for
// (two to four), one terminal row for each row of shownTextRows.
void renderCompact(const ScreenView& view, TerminalFrame& frame, CharacterSet characters);

}  // namespace dalmoret
