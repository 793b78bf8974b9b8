// SPDX-License-Identifier: MIT
#include "ui/frame.hpp"

#include <cstdint>

#include "runtime/number.hpp"
#include "screen/screen.hpp"

namespace dalmoret {
namespace {

// Draws what the graphics screens share on 40 columns: the frame, centred text and a key prompt
// that blinks over the bottom rule. Drawing the frame and ending the wait both go through the same
// rule helper, so row 23 is put back as the frame drew it.
constexpr int kPollsPerPhase = 700;

const Text& bannerText() {
  static const Text banner = "    Dalmoret V1.0";
  return banner;
}

const Text& keyPromptText() {
  static const Text prompt = "Pulsa una tecla";
  return prompt;
}

const Text& ruleText() {
  static const Text rule = repeatText(40, fromUtf8("─"));
  return rule;
}

void showRule(int row) {
  setCursor(row, 1);
  printLine(ruleText());
}

}  // namespace

void drawFrame() {
  clearScreen();
  setBackground(0);
  setBackground(8);
  setCursor(1, 1);
  printLine(bannerText());
  // The rule ends in column 40, so this line break moves down one row only.
  printLine(ruleText());
  showRule(23);
}

void printCentred(float row, const Text& text) {
  // The 15 characters of the key prompt give 21 - 7.5 = 13.5, which rounds to column 14.
  const int column = roundToInt(Extended{21} - static_cast<Extended>(textLength(text)) / 2);
  setCursor(roundToInt(row), column);
  printText(text);
}

void waitForKey() {
  float blinkState = 0;
  for (;;) {
    // The complement turns 0 into -1 and -1 into 0, so the first phase is -1, the rule.
    blinkState = storeSingle(~static_cast<std::int32_t>(blinkState));
    if (blinkState == 0) printCentred(23, keyPromptText());
    if (blinkState == -1) showRule(23);
    for (int poll = 0; poll < kPollsPerPhase; ++poll) {
      if (!pollKey().empty()) {
        showRule(23);
        return;
      }
    }
  }
}

}  // namespace dalmoret
