// SPDX-License-Identifier: MIT
#pragma once

// Reading a number text one character at a time, for texts too long to keep
// (an item of a picture file can be any length).

#include "runtime/number.hpp"

namespace dalmoret {

// Takes a text character by character and gives exactly what textValue of the
// whole text gives, keeping only what that value depends on: the sign, the
// first 18 significant digits, the power of ten the later digits and the
// point add, and the exponent. Its memory does not grow with the text.
class NumberTextScanner {
 public:
  void take(char character);

  // storeSingle(textValue(text)) for the text taken so far, raising the same
  // run-time error 6 where that does.
  float storedValue() const;

 private:
  static constexpr int kReadDigits = 18;  // as textValue: later digits only scale

  enum class Stage { sign, mantissa, exponentSign, exponentDigits, done };

  // The text textValue reads to the same value: sign, digits, exponent.
  Text shortText(long long power) const;

  Stage stage = Stage::sign;
  bool negative = false;
  bool pointSeen = false;
  char digits[kReadDigits] = {};
  int digitCount = 0;
  long long powerShift = 0;  // the value is digits * 10^(powerShift + exponent)
  bool negativeExponent = false;
  long long exponent = 0;
};

}  // namespace dalmoret
