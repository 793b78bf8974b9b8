#pragma once

// How the screen looks in a terminal made of character cells: pure functions
// from a ScreenView to a frame of terminal cells, and from two frames to the
// escape output that turns one into the other. No terminal is needed to use
// or test them.

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.hpp"

namespace dalmoret {

// A terminal's size in cells. Terminals report up to 65535 each way, so any
// product of the two is taken in 64 bits.
struct TerminalSize {
  int columns;
  int rows;
  bool operator==(const TerminalSize&) const = default;
};

// How the graphics screen is laid out in characters, chosen by the size.
enum class TerminalLayout {
  kExact,     // at least 320x100: 1x2 pixels a cell, upper half blocks
  kQuadrant,  // at least 160x100: 2x2 pixels a cell, quadrant blocks
  kDots,      // at least 160x50: 2x4 pixels a cell, braille dots
  kCompact,   // at least 80x24: one text cell in two terminal cells, 25 rows (24 on 24 rows)
  kTooSmall,  // a notice instead of the screen
};

TerminalLayout graphicsLayout(TerminalSize size);
// The text screen needs 80 columns (one per text column at 80, two at 40)
// and 24 rows.
bool textScreenFits(TerminalSize size);

enum class ColourDepth { kTrueColour, k256, k16 };

// What the terminal claims: 24-bit colour when COLORTERM says truecolor or
// 24bit, 256 colours when TERM names a 256-colour terminal, else (and always
// on the Linux console) the 16 ANSI colours. Either may be null (unset).
ColourDepth colourDepthOf(const char* colorterm, const char* term);

// The nearest colour of the 256-colour set (the 6x6x6 cube or the grey ramp;
// the first sixteen are left out since terminals theme them).
int colourIndex256(Rgb colour);
// The ANSI colour 0-15 (8-15 the bright ones) of one of the sixteen screen
// colours, the nearest for any other.
int ansiColourOf(Rgb colour);

// Which characters the terminal's font can be trusted with.
enum class CharacterSet {
  kUnicode,         // block elements, braille, box drawing, the code page's letters
  kBlocksAndLines,  // no braille and no quadrants: full and half blocks, shades,
                    // box drawing and the code page's letters (the Linux console)
};

// One terminal cell: a character that is never a control character, and its
// colours. A blank's foreground is its background.
struct TerminalCell {
  char32_t character = U' ';
  Rgb foreground{};
  Rgb background{};
  bool operator==(const TerminalCell&) const = default;
};

// The terminal as it should look: `cells` cover only the area the screen
// needs (`width` x `height` cells from column `left`, row `top`, both from 0);
// every other cell of the terminal is blank in the terminal's own colours.
struct TerminalFrame {
  TerminalSize size{0, 0};
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<TerminalCell> cells;  // row by row, `width` per row
};

// The cell at a terminal position, a blank outside the drawn area.
TerminalCell frameCell(const TerminalFrame& frame, int column, int row);

// One 8x8 text cell of the graphics screen in the compact layout, shown in
// two terminal cells. A cell of one colour is two blanks in that colour. A
// cell that is one glyph of the font in one colour on colour 0, or such a
// glyph crossed by horizontal and vertical lines of one pixel (the grids of
// the result screens), shows the glyph's character, with box drawing
// characters for the lines in the other terminal cell. Anything else shows
// braille dots (blocks with kBlocksAndLines), each standing for a 2x2 pixel
// block, in its two most frequent colours.
struct CompactCell {
  TerminalCell left;
  TerminalCell right;
  bool operator==(const CompactCell&) const = default;
};

// `row` 0-24 and `column` 0-39 of the text grid.
CompactCell compactCell(const ScreenView& view, int row, int column, CharacterSet characters);

// The whole terminal for `view`: the screen centred in the layout the size
// allows. The notice for a terminal too small for any layout is in Spanish.
TerminalFrame renderFrame(const ScreenView& view, TerminalSize size, CharacterSet characters);

// Escape output that changes the terminal from `shown` to `next`, writing only
// the cells that differ. When the sizes or the drawn areas differ (the first
// frame, a resize, another layout) the terminal is cleared and every drawn
// cell written. Leaves the colours set.
std::string frameUpdate(const TerminalFrame& shown, const TerminalFrame& next, ColourDepth depth);

}  // namespace dalmoret
