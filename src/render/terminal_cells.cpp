// SPDX-License-Identifier: MIT
#include "render/terminal_cells.hpp"

#include <algorithm>
#include <charconv>

#include "runtime/text.hpp"

namespace dalmoret {

// Lays out and accesses the grid of cells in a frame. placeArea comes first, since it sets the
// area's size and offset and fills the cells; putCell then writes in coordinates of that area,
// while frameCell takes terminal coordinates and subtracts the offset. Both check bounds before
// they index.
TerminalCell frameCell(const TerminalFrame& frame, int column, int row) {
  const int x = column - frame.left;
  const int y = row - frame.top;
  if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return TerminalCell{};
  return frame.cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                     static_cast<std::size_t>(x)];
}

TerminalCell blankIn(Rgb colour) { return {U' ', colour, colour}; }

TerminalCell shownCell(char32_t character, Rgb foreground, Rgb background) {
  if (character == U' ') return blankIn(background);
  return {character, foreground, background};
}

char32_t shownCharacter(std::uint8_t code) {
  const char32_t character = unicodeOfCode(code);
  // Besides codes below 0x20 this blanks 0x7F and the C1 controls 0x80-0x9F, which a terminal
  // could act on instead of drawing.
  if (character < 0x20 || (character >= 0x7F && character < 0xA0)) return U' ';
  return character;
}

void putCell(TerminalFrame& frame, int column, int row, TerminalCell cell) {
  if (column < 0 || row < 0 || column >= frame.width || row >= frame.height) return;
  frame.cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(frame.width) +
              static_cast<std::size_t>(column)] = cell;
}

void placeArea(TerminalFrame& frame, int width, int height) {
  frame.width = std::min(width, frame.size.columns);
  frame.height = std::min(height, frame.size.rows);
  frame.left = (frame.size.columns - frame.width) / 2;
  frame.top = (frame.size.rows - frame.height) / 2;
  // Replaces whatever the frame held before, so a frame used again keeps no old cells and its row
  // length matches the new width.
  frame.cells.assign(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height),
                     blankIn(kMarginBlack));
}

void appendNumber(std::string& out, int number) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, result.ptr);
}

}  // namespace dalmoret
