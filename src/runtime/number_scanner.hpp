// SPDX-License-Identifier: MIT
#pragma once

// Reading a number text one character at a time, for texts too long to keep
// (an item of a picture file can be any length).

#include <cstdint>

#include "runtime/number.hpp"

namespace dalmoret {

// Takes a text character by character and gives exactly what textValue of the
// whole text gives (textValue itself reads with it), keeping only what that
// value depends on: the sign, the first 18 significant digits, the power of
// ten the later digits and the point add, and the exponent. Its memory does
// not grow with the text.
class NumberTextScanner {
 public:
  void take(char character);

  // textValue(text) for the text taken so far.
  Extended value() const;

  // storeSingle(textValue(text)) for the text taken so far, raising the same
  // run-time error 6 where that does.
  float storedValue() const;

 private:
  static constexpr int kReadDigits = 18;  // later digits only scale

  enum class Stage { sign, mantissa, exponentSign, exponentDigits, done };

  // The value is significant * 10^power().
  long long power() const { return powerShift + (negativeExponent ? -exponent : exponent); }

  Stage stage = Stage::sign;
  bool negative = false;
  bool pointSeen = false;
  std::uint64_t significant = 0;  // the digits kept, the first not 0
  int digitCount = 0;
  long long powerShift = 0;
  bool negativeExponent = false;
  long long exponent = 0;
};

// significant * 10^power for significant digits below 10^18, rounded as
// textValue rounds a decimal (to a 64-bit significand, then to double); a
// value beyond the double range raises 6.
double decimalValue(std::uint64_t significant, long long power);

}  // namespace dalmoret
