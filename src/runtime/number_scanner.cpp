// SPDX-License-Identifier: MIT
#include "runtime/number_scanner.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

#include "runtime/decimal_scaling.hpp"

namespace dalmoret {
namespace {

// As textValue: larger exponents are all alike, far past any range.
constexpr long long kExponentCap = 1000000000;

bool isBlank(char character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

bool isDigit(char character) { return character >= '0' && character <= '9'; }

char upperCase(char character) {
  return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A')
                                              : character;
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
// The smallest normal single.
constexpr double kSingleNormalMin = 0x1p-126;

// Whether a double in the normal single range lies within one of its units
// of a point halfway between two singles. Such a point has, below the
// single's 24 bits, a one and then 28 zeros.
bool nearSingleHalfway(double value) {
  constexpr std::uint64_t kHalfway = std::uint64_t{1} << 28;
  const std::uint64_t low = bitsOfDouble(value) & (2 * kHalfway - 1);
  return low + 1 - kHalfway <= 2;
}
#endif

}  // namespace

void NumberTextScanner::take(char raw) {
  if (stage == Stage::done || isBlank(raw)) return;
  const char character = upperCase(raw);
  // A sign may open the number and its exponent.
  if (stage == Stage::sign || stage == Stage::exponentSign) {
    bool& minus = stage == Stage::sign ? negative : negativeExponent;
    stage = stage == Stage::sign ? Stage::mantissa : Stage::exponentDigits;
    if (character == '+' || character == '-') {
      minus = character == '-';
      return;
    }
  }
  if (stage == Stage::mantissa) {
    if (isDigit(character)) {
      if (digitCount == 0 && character == '0') {
        powerShift -= pointSeen ? 1 : 0;
      } else if (digitCount < kReadDigits) {
        significant = significant * 10 + static_cast<std::uint64_t>(character - '0');
        ++digitCount;
        powerShift -= pointSeen ? 1 : 0;
      } else {
        powerShift += pointSeen ? 0 : 1;
      }
    } else if (character == '.' && !pointSeen) {
      pointSeen = true;
    } else {
      stage = character == 'E' || character == 'D' ? Stage::exponentSign : Stage::done;
    }
    return;
  }
  // Stage::exponentDigits
  if (!isDigit(character)) {
    stage = Stage::done;
  } else if (exponent < kExponentCap) {
    exponent = exponent * 10 + (character - '0');
  }
}

Extended NumberTextScanner::value() const {
  if (digitCount == 0) return 0;
  const double magnitude = decimalValue(significant, power());
  return negative ? -magnitude : magnitude;
}

float NumberTextScanner::storedValue() const {
  if (digitCount == 0) return 0;

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  // textValue rounds the decimal to 64 bits and then to double, and the store
  // to single. Rounding it once, to double, gives a neighbour of that double
  // or the same one; both round to the same single unless one of them lies on
  // a halfway point, so only those few go the long way. (A library without
  // std::from_chars for doubles always goes the long way.)
  char text[48];
  char* end = std::to_chars(text, text + sizeof text, significant).ptr;
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text, power()).ptr;
  double magnitude = 0;
  const std::from_chars_result read = std::from_chars(text, end, magnitude);
  if (read.ec == std::errc() && magnitude >= kSingleNormalMin && !nearSingleHalfway(magnitude)) {
    return storeSingle(static_cast<Extended>(negative ? -magnitude : magnitude));
  }
#endif
  return storeSingle(value());
}

}  // namespace dalmoret
