// SPDX-License-Identifier: MIT
#include "program/result_screens.hpp"

#include <algorithm>
#include <cstddef>
#include <span>

#include "program/program.hpp"
#include "report/result_lines.hpp"
#include "runtime/number.hpp"
#include "screen/graphics.hpp"
#include "screen/screen.hpp"
#include "ui/frame.hpp"

namespace dalmoret {
namespace {

constexpr int kGridColour = 1;
constexpr float kTextColumn = 7;

struct GridLayout {
  float firstTextRow;
  float lastTextRow;  // printing stops past this row
  float left;
  float right;
  float divider;
  float top;
  float bottom;
  float lastLineY;  // horizontal lines stop past this y
};

constexpr GridLayout kInitialDataGrid{9, 21, 16, 295, 221, 60, 124, 130};
constexpr GridLayout kCalculatedDataGrid{6, 21, 24, 287, 214, 36, 148, 154};

// Prints the result lines from entry 0 on every second row, then draws the
// horizontal lines and the two boxes over the text.
void printTable(const GridLayout& grid) {
  const ResultLines& lines = programState().resultLines;
  std::size_t entry = 0;
  for (float row = grid.firstTextRow; row <= grid.lastTextRow;
       row = storeSingle(Extended{row} + 2)) {
    setCursor(roundToInt(row), roundToInt(kTextColumn));
    printLine(lines.at(entry));
    ++entry;
  }
  for (float y = grid.top; y <= grid.lastLineY; y = storeSingle(Extended{y} + 16)) {
    drawLine({grid.left, y}, {grid.right, y}, kGridColour);
  }
  drawBox({grid.left, grid.top}, {grid.right, grid.bottom}, kGridColour);
  drawBox({grid.left, grid.top}, {grid.divider, grid.bottom}, kGridColour);
}

// Both result screens: the frame and title, the fresh lines stored from entry
// 0 on (later entries keep what they held), the table and a key wait.
void showResultScreen(const char* title, std::span<const Text> freshLines, const GridLayout& grid) {
  drawFrame();
  printCentred(24, title);
  std::copy(freshLines.begin(), freshLines.end(), programState().resultLines.begin());
  printTable(grid);
  waitForKey();
}

}  // namespace

void showInitialDataScreen() {
  showResultScreen("DATOS INICIALES", initialDataLines(programState().design), kInitialDataGrid);
}

void showCalculatedDataScreen() {
  DesignValues& design = programState().design;
  shortenShownFields(design);
  showResultScreen("DATOS CALCULADOS", calculatedDataLines(design), kCalculatedDataGrid);
}

}  // namespace dalmoret
