// SPDX-License-Identifier: MIT
#include "ui/read_number.hpp"

#include "screen/screen.hpp"

namespace dalmoret {
namespace {

constexpr char kEnter = 13;
constexpr char kBackspace = 8;

// One digit character. The comparisons admit exactly "0" to "9" among
// one-character keys; an extended key starts with code 0 and falls below " ".
bool isDigitKey(const Text& key) {
  return textLength(key) == 1 && compareText(key, " ") >= 0 && compareText(key, "9") <= 0 &&
         compareText(key, "0") >= 0;
}

}  // namespace

Extended readNumber(float row, float column, float maximumLength) {
  static const Text fieldCursor = fromUtf8("■ ");
  const int fieldRow = roundToInt(row);
  const int fieldColumn = roundToInt(column);
  const int maximumDigits = roundToInt(maximumLength);
  Text typed;
  for (;;) {
    setCursor(fieldRow, fieldColumn);
    printText(typed);
    printLine(fieldCursor);

    Text key;
    do {
      key = pollKey();
    } while (key.empty());

    if (key == Text(1, kEnter)) {
      setCursor(fieldRow, 1);
      printText(repeatText(39, " "));
      return textValue(typed);
    }
    if (key == Text(1, kBackspace)) {
      if (!typed.empty()) typed.pop_back();
    } else if (isDigitKey(key) && textLength(typed) < maximumDigits) {
      typed += key;
    }
  }
}

}  // namespace dalmoret
