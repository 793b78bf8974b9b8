// SPDX-License-Identifier: MIT
#pragma once

// The one screen state of the program and the text screen services: modes,
// the text grid and its cursor, printing with its wrap and scroll rules,
// background and palette, the keyboard poll and the bell.

#include <array>
#include <cstdint>

#include "host/host.hpp"
#include "runtime/text.hpp"

namespace dalmoret {

// A pixel position; may lie off the screen. Both parts are signed 16-bit.
struct PixelPosition {
  int x;
  int y;
  bool operator==(const PixelPosition&) const = default;
};

struct ScreenState {
  int mode = 1;          // 1: graphics screen, 0: text screen
  int columns = 40;      // 40 or 80
  int cursorRow = 1;     // 1..25
  int cursorColumn = 1;  // 1..columns + 1 (past the last column)
  int background = 0;    // 0..15
  int palette = 1;       // 0 or 1
  std::array<std::uint8_t, kScreenWidthPx * kScreenHeightPx> pixels{};  // mode 1
  // The text grid, kMaxTextColumns codes a row: what the text screen shows;
  // on the graphics screen the code last printed into each cell, kept when a
  // drawing later crosses the cell.
  std::array<std::uint8_t, kMaxTextColumns * kTextRows> cells{};
  PixelPosition lastPoint{160, 100};
  std::uint64_t generation = 0;  // bumped by every visible change
};

// The program's screen state. Tests may read it; only the operations below
// and the drawing primitives change it.
ScreenState& screenState();

// Call after changing pixels or cells directly (the drawing primitives do).
void markScreenChanged();

// The view a host shows, with the colours resolved from background/palette.
ScreenView screenView();

// RGB of the sixteen colours.
Rgb standardColour(int number);

void setScreenMode(int mode);    // 0 or 1
void setTextWidth(int columns);  // 40 or 80
void clearScreen();
void setBackground(int colour);       // 0..255, else run-time error 5
void setPalette(int palette);         // 0..255, else run-time error 5
void setCursor(int row, int column);  // outside the grid: run-time error 5
void printText(const Text& text);
void printLine(const Text& text);
Text pollKey();
void beep();
// The pause before each record of a picture in picture mode 1.
void drawingPause();

}  // namespace dalmoret
