// SPDX-License-Identifier: MIT
#pragma once

// The number model: every variable and constant is an IEEE single (`float`);
// every expression is evaluated with a 64-bit significand (`Extended`) and
// rounded to single only when it is stored, through storeSingle.

#include <cmath>
#include <cstddef>
#include <limits>

#include "runtime/run_error.hpp"
#include "runtime/text.hpp"
#include "runtime/text_writer.hpp"

namespace dalmoret {

#if defined(__x86_64__) || defined(__i386__)
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "long double is expected to be the 80-bit extended format here");
#else
// Elsewhere, WebAssembly among them, long double is not the 64-bit-significand
// type (it is double, or a 113-bit type in software). Double precision gives
// the same stored singles for every formula the program evaluates; the
// browser build's design, number and entry tests and its comparison with the
// native calculator check it.
using Extended = double;
#endif

// Rounds to single (nearest, ties to even). A finite value too large for a
// single, an infinity or a NaN raises run-time error 6. Tiny values quietly
// become subnormal or zero.
float storeSingle(Extended value);

// a / b. A non-zero a divided by zero raises 11; zero by zero raises 6.
Extended divide(Extended dividend, Extended divisor);

// Correctly rounded square root at the evaluation precision; a negative
// argument raises 6.
Extended squareRoot(Extended value);

// Half a unit in the last place above the largest finite single: a value of
// this size or more rounds to infinity when stored.
inline constexpr Extended kSingleOverflowBound = 0x1.ffffffp+127L;

// The same three for a calculation that reports its errors in a RunStatus:
// each records the error the form above raises, where that one would raise
// it. A value computed after an error is meaningless, and this store leaves
// its field as it was once `status` has failed, as a raised error stores
// nothing. Inline, as the design chain runs them millions of times a second.
inline void storeSingle(float& field, Extended value, RunStatus& status) {
  if (status.failed()) return;
  // Also false for infinities and, through the comparison, NaNs.
  if (!(std::fabs(value) < kSingleOverflowBound)) {
    status.record(ErrorNumber::overflow);
    return;
  }
  field = static_cast<float>(value);
}
// storeSingle for a value evaluated in double where that gives the single
// Extended gives (the design chain tells where): the same check against the
// same bound, which a double holds exactly, with no detour through Extended.
inline void storeSingleOfDouble(float& field, double value, RunStatus& status) {
  if (status.failed()) return;
  if (!(std::fabs(value) < static_cast<double>(kSingleOverflowBound))) {
    status.record(ErrorNumber::overflow);
    return;
  }
  field = static_cast<float>(value);
}
inline Extended divide(Extended dividend, Extended divisor, RunStatus& status) {
  if (divisor == 0) {
    status.record(dividend == 0 || std::isnan(dividend) ? ErrorNumber::overflow
                                                        : ErrorNumber::divisionByZero);
  }
  return dividend / divisor;
}
inline Extended squareRoot(Extended value, RunStatus& status) {
  if (value < 0 || std::isnan(value)) status.record(ErrorNumber::overflow);
  return std::sqrt(value);
}

// Greatest whole number not above value, as a floating value.
inline Extended floorToInt(Extended value) { return std::floor(value); }

// Nearest whole number of a finite value as a floating value, ties to even,
// whatever the floating-point rounding mode.
Extended roundHalfToEven(Extended value);

// Nearest whole number, ties to even; outside -32768..32767 raises 6.
int roundToInt(Extended value);

// The screen form of a number: a sign character (blank or "-") and at most
// seven significant digits in fixed or exponent form; 2 to 13 characters.
// An infinity or a NaN raises 6.
Text numberText(float value);

// The longest text numberText gives.
inline constexpr std::size_t kLongestNumberText = 13;

// numberText(value) written to `out`, which needs room for kLongestNumberText
// characters.
TextWriter writeNumberText(TextWriter out, float value);

// Reads a number from the start of a text (digits, point, exponent; blanks
// ignored). Rounded to double; the caller's store rounds it to single. A text
// without digits reads as 0; a value beyond the double range raises 6.
Extended textValue(const Text& text);

}  // namespace dalmoret
