// SPDX-License-Identifier: MIT
#include "screen/screen.hpp"

#include <cstddef>
#include <cstring>

#include "font/font.hpp"
#include "host/cga_palette.hpp"
#include "runtime/run_error.hpp"

namespace dalmoret {
namespace {

constexpr int kGraphicsColumns = 40;
constexpr int kWindowBottomRow = 24;  // rows 1..24 scroll; row 25 never does
constexpr int kCellPx = 8;
constexpr std::uint8_t kTextColour = 3;
constexpr std::uint8_t kBlankCell = ' ';
constexpr PixelPosition kScreenCentre{kScreenWidthPx / 2, kScreenHeightPx / 2};

// Colours 1-3 of each palette in their normal forms; the light forms are the
// same numbers plus 8.
constexpr std::array<std::array<int, 3>, 2> kPaletteColours{{
    {2, 4, 6},  // palette 0: green, red, brown
    {3, 5, 7},  // palette 1: cyan, magenta, light grey
}};
constexpr int kLightOffset = 8;
constexpr int kBlack = static_cast<int>(CgaColour::black);
constexpr int kLightGrey = static_cast<int>(CgaColour::lightGrey);

ScreenState theScreen;

std::uint8_t* cellRow(int row) {
  return theScreen.cells.data() + static_cast<std::size_t>((row - 1) * kMaxTextColumns);
}

std::uint8_t* pixelRow(int y) {
  return theScreen.pixels.data() + static_cast<std::size_t>(y * kScreenWidthPx);
}

void blankWholeScreen() {
  if (theScreen.mode == 1) theScreen.pixels.fill(0);
  theScreen.cells.fill(kBlankCell);
}

// A mode switch, or a new width in the current mode: a blank screen with the
// cursor at the top left.
void setUpScreen(int mode) {
  theScreen.mode = mode;
  if (mode == 1) {
    theScreen.columns = kGraphicsColumns;
    theScreen.background = 0;
    theScreen.palette = 1;
    theScreen.lastPoint = kScreenCentre;
  }
  blankWholeScreen();
  theScreen.cursorRow = 1;
  theScreen.cursorColumn = 1;
  markScreenChanged();
}

// Rows 2..24 move up one row, row 1 is lost and row 24 becomes blank; row 25
// stays as it is.
void scrollTextWindow() {
  if (theScreen.mode == 1) {
    const std::size_t rowBytes = static_cast<std::size_t>(kCellPx * kScreenWidthPx);
    std::memmove(pixelRow(0), pixelRow(kCellPx), rowBytes * (kWindowBottomRow - 1));
    std::memset(pixelRow((kWindowBottomRow - 1) * kCellPx), 0, rowBytes);
  }
  std::memmove(cellRow(1), cellRow(2),
               static_cast<std::size_t>(kMaxTextColumns * (kWindowBottomRow - 1)));
  std::memset(cellRow(kWindowBottomRow), kBlankCell, kMaxTextColumns);
}

void lineBreak() {
  if (theScreen.cursorRow < kWindowBottomRow) {
    ++theScreen.cursorRow;
  } else {
    theScreen.cursorRow = kWindowBottomRow;
    scrollTextWindow();
  }
  theScreen.cursorColumn = 1;
}

// Replaces the whole cell under the cursor: glyph pixels colour 3, the rest
// 0, and its code in the text grid.
void writeCell(unsigned char code) {
  cellRow(theScreen.cursorRow)[theScreen.cursorColumn - 1] = code;
  if (theScreen.mode == 1) {
    const Glyph& glyph = glyphFont()[code];
    const int left = (theScreen.cursorColumn - 1) * kCellPx;
    const int top = (theScreen.cursorRow - 1) * kCellPx;
    for (int glyphRow = 0; glyphRow < kCellPx; ++glyphRow) {
      std::uint8_t* pixel = pixelRow(top + glyphRow) + left;
      const unsigned bits = glyph[static_cast<std::size_t>(glyphRow)];
      for (int bit = 0; bit < kCellPx; ++bit) {
        pixel[bit] = (bits & (0x80u >> bit)) != 0 ? kTextColour : 0;
      }
    }
  }
}

void printItem(const Text& text) {
  if (text.empty()) return;
  const int columnsLeft = theScreen.columns - theScreen.cursorColumn + 1;
  if (textLength(text) > columnsLeft && theScreen.cursorColumn != 1) lineBreak();
  for (const char character : text) {
    if (theScreen.cursorColumn > theScreen.columns) lineBreak();
    writeCell(static_cast<unsigned char>(character));
    ++theScreen.cursorColumn;
  }
}

void checkByte(int value) {
  if (value < 0 || value > 255) raiseError(ErrorNumber::illegalCall);
}

}  // namespace

ScreenState& screenState() { return theScreen; }

void markScreenChanged() { ++theScreen.generation; }

Rgb standardColour(int number) { return kCgaColours[static_cast<std::size_t>(number & 15)]; }

// In text mode colours 1-3 all show light grey and colour 0 black, the way
// the text screen is shown.
ScreenView screenView() {
  ScreenView view{};
  view.graphics = theScreen.mode == 1;
  view.pixels = theScreen.pixels.data();
  view.textColumns = theScreen.columns;
  view.cells = theScreen.cells.data();
  view.generation = theScreen.generation;
  if (view.graphics) {
    const int light = theScreen.background >= kLightOffset ? kLightOffset : 0;
    const auto& palette = kPaletteColours[static_cast<std::size_t>(theScreen.palette & 1)];
    view.colours[0] = standardColour(theScreen.background);
    for (std::size_t index = 0; index < palette.size(); ++index) {
      view.colours[index + 1] = standardColour(palette[index] + light);
    }
  } else {
    view.colours = {standardColour(kBlack), standardColour(kLightGrey), standardColour(kLightGrey),
                    standardColour(kLightGrey)};
  }
  return view;
}

void setScreenMode(int mode) {
  if (mode != 0 && mode != 1) raiseError(ErrorNumber::illegalCall);
  setUpScreen(mode);
}

// The graphics screen has room for 40 columns only, so 80 there is refused.
void setTextWidth(int columns) {
  if (columns != 40 && columns != kMaxTextColumns) raiseError(ErrorNumber::illegalCall);
  if (theScreen.mode == 1 && columns != kGraphicsColumns) raiseError(ErrorNumber::illegalCall);
  if (columns == theScreen.columns) return;
  theScreen.columns = columns;
  setUpScreen(theScreen.mode);
}

void clearScreen() {
  blankWholeScreen();
  theScreen.lastPoint = kScreenCentre;
  theScreen.cursorRow = 1;
  theScreen.cursorColumn = 1;
  markScreenChanged();
}

void setBackground(int colour) {
  checkByte(colour);
  theScreen.background = colour % 16;
  markScreenChanged();
}

void setPalette(int palette) {
  checkByte(palette);
  theScreen.palette = palette % 2;
  markScreenChanged();
}

void setCursor(int row, int column) {
  if (row < 1 || row > kTextRows || column < 1 || column > theScreen.columns) {
    raiseError(ErrorNumber::illegalCall);
  }
  theScreen.cursorRow = row;
  theScreen.cursorColumn = column;
}

void printText(const Text& text) {
  if (text.empty()) return;
  printItem(text);
  markScreenChanged();
}

void printLine(const Text& text) {
  printItem(text);
  lineBreak();
  markScreenChanged();
}

Text pollKey() { return currentHost().pollKey(screenView()); }

void beep() { currentHost().beep(); }

void drawingPause() { currentHost().pauseForDrawing(screenView()); }

}  // namespace dalmoret
