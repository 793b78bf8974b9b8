// SPDX-License-Identifier: MIT
#pragma once

// The terminal's character cells: the size of a terminal, one cell and a
// whole frame of them, and the small helpers every layout builds its frame
// with. Pure: no terminal is needed.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/cga_palette.hpp"
#include "host/host.hpp"

namespace dalmoret {

// A terminal's size in cells. Terminals report up to 65535 each way, so any
// product of the two is taken in 64 bits.
struct TerminalSize {
  int columns;
  int rows;
  bool operator==(const TerminalSize&) const = default;
};

// The size of one terminal cell in pixels; 0 when the terminal did not tell.
struct CellSizePx {
  int widthPx = 0;
  int heightPx = 0;
  bool operator==(const CellSizePx&) const = default;
};

// Which characters the terminal's font can be trusted with.
enum class CharacterSet {
  unicode,         // block elements, braille, box drawing, the code page's letters
  blocksAndLines,  // no braille and no quadrants: full and half blocks, shades,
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

// The colour of the margins around the screen.
constexpr Rgb kMarginBlack = cgaRgb(CgaColour::black);

constexpr int kCellPx = 8;  // a text cell of the screen is 8x8 pixels

TerminalCell blankIn(Rgb colour);
// A cell in two colours; a blank takes its background as foreground, so two
// blanks that look alike compare equal.
TerminalCell shownCell(char32_t character, Rgb foreground, Rgb background);
// The character a terminal shows for a code page 437 code; control
// characters (which the code page maps to themselves at 0) become blanks.
char32_t shownCharacter(std::uint8_t code);

// Writes a cell of the drawn area (`column`, `row` from its top left);
// outside it, nothing.
void putCell(TerminalFrame& frame, int column, int row, TerminalCell cell);
// Centres an area of `width` x `height` cells (cut to the terminal) and
// fills it with black blanks.
void placeArea(TerminalFrame& frame, int width, int height);

// The colour number 0-3 of a pixel of the graphics screen.
inline std::uint8_t pixelAt(const std::uint8_t* pixels, int x, int y) {
  return static_cast<std::uint8_t>(pixels[y * kScreenWidthPx + x] & 3);
}

// Braille dots for 2x4 blocks (each dot one pixel or a block of them), bit
// by dot column and row: dots 1-3 and 7, then 4-6 and 8.
constexpr std::array<std::array<unsigned, 4>, 2> kBrailleBits{
    {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}}};

// Appends a whole number in decimal.
void appendNumber(std::string& out, int number);

}  // namespace dalmoret
