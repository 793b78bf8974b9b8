// SPDX-License-Identifier: MIT
#include "support/number_text_reference.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace dalmoret {

namespace {

constexpr int kShownDigits = 7;

void dropTrailingZeros(std::string& digits) {
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
  }
}

// Keeps the first kShownDigits digits, adding one to the last of them when
// the next is 5 or more. A carry out of the first digit leaves "1" and raises
// powerOfFirst by one.
void roundToShownDigits(std::string& digits, int& powerOfFirst) {
  if (static_cast<int>(digits.size()) <= kShownDigits) {
    return;
  }
  const bool roundUp = digits[kShownDigits] >= '5';
  digits.resize(kShownDigits);
  if (!roundUp) {
    return;
  }
  int position = kShownDigits - 1;
  while (position >= 0 && digits[static_cast<std::size_t>(position)] == '9') {
    digits[static_cast<std::size_t>(position)] = '0';
    --position;
  }
  if (position < 0) {
    digits.assign(1, '1');
    ++powerOfFirst;
  } else {
    ++digits[static_cast<std::size_t>(position)];
  }
}

}  // namespace

Text numberTextReference(float value) {
  Text text = value < 0 ? "-" : " ";
  if (value == 0) {
    return text + "0";
  }

  // A single widens to double exactly, and printf rounds correctly, so this
  // gives the first 16 significant digits of |value| rounded at the 16th:
  // "d.ddddddddddddddde+XX".
  char printed[32];
  std::snprintf(printed, sizeof printed, "%.15e", std::fabs(static_cast<double>(value)));
  std::string digits;
  const char* cursor = printed;
  for (; *cursor != 'e'; ++cursor) {
    if (*cursor >= '0' && *cursor <= '9') {
      digits += *cursor;
    }
  }
  int powerOfFirst = std::atoi(cursor + 1);

  dropTrailingZeros(digits);
  roundToShownDigits(digits, powerOfFirst);
  dropTrailingZeros(digits);

  const int digitCount = static_cast<int>(digits.size());
  const int powerOfLast = powerOfFirst - (digitCount - 1);
  const int digitsBeforePoint = digitCount + powerOfLast;
  if (powerOfLast >= -kShownDigits && digitsBeforePoint <= kShownDigits) {
    if (digitsBeforePoint >= digitCount) {
      text += digits;
      text.append(static_cast<std::size_t>(digitsBeforePoint - digitCount), '0');
    } else if (digitsBeforePoint > 0) {
      const auto split = static_cast<std::size_t>(digitsBeforePoint);
      text += digits.substr(0, split);
      text += '.';
      text += digits.substr(split);
    } else {
      text += '.';
      text.append(static_cast<std::size_t>(-digitsBeforePoint), '0');
      text += digits;
    }
    return text;
  }

  text += digits[0];
  if (digitCount > 1) {
    text += '.';
    text += digits.substr(1);
  }
  text += powerOfFirst < 0 ? "E-" : "E+";
  const int exponent = std::abs(powerOfFirst);
  if (exponent < 10) {
    text += '0';
  }
  text += std::to_string(exponent);
  return text;
}

}  // namespace dalmoret
