// SPDX-License-Identifier: MIT
#include "program/title_screen.hpp"

#include "program/program.hpp"
#include "runtime/number.hpp"
#include "screen/screen.hpp"
#include "ui/frame.hpp"

namespace dalmoret {
namespace {

// Writes `text` one character per row down `column` from row 5, one row past
// its end (that row gets only the line break).
void printCreditColumn(const Text& text, float column, float lastRow) {
  for (float row = 5; row <= lastRow; row = storeSingle(Extended{row} + 1)) {
    setCursor(roundToInt(row), roundToInt(column));
    printLine(middlePart(text, roundToInt(Extended{row} - 4), 1));
  }
}

}  // namespace

void showTitleScreen() {
  static const Text firstCredit = "Por ZORVA QUIMBEL";
  static const Text secondCredit = "PC NIRVE QUIMBEL";
  static const Text makerLine = fromUtf8("Diseño de transformadores monofásicos");

  drawFrame();
  showPicture("trans.cga", 1);
  printCreditColumn(firstCredit, 2, 22);
  printCreditColumn(secondCredit, 39, 21);
  setCursor(24, 1);
  printText(makerLine);  // no line break on row 24: the screen must not scroll
  waitForKey();
}

}  // namespace dalmoret
