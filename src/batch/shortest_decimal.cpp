// SPDX-License-Identifier: MIT
// The shortest decimal of a single, two ways.
//
// The fast way: a single v = m * 2^e reads back from every decimal inside the
// interval halfway to its neighbours (ends included when m is even: ties go
// to the even significand). Scaled by a power of ten to about eleven digits,
// exactly, the interval's ends and v are whole numbers with a flag telling
// whether anything was cut off. Digits are then dropped from the right as
// long as a number with that many fewer digits still lies in the interval; of
// the last such numbers, the one nearest v is written.
//
// The written-out way, kept to check the fast one: the nearest decimal of one
// digit, two, ... from snprintf, until strtof reads it back as the value.

#include "batch/shortest_decimal.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "runtime/decimal_scaling.hpp"

namespace dalmoret {
namespace {

// A single has at most 9 significant digits that matter.
constexpr int kMostDigits = 9;

struct Decimal {
  std::string digits;  // significant digits, the first not 0
  int exponent;        // power of ten of the first digit
};

bool readsBackAs(const Decimal& decimal, float value) {
  const std::string text =
      decimal.digits + "e" +
      std::to_string(decimal.exponent - static_cast<int>(decimal.digits.size()) + 1);
  return std::strtof(text.c_str(), nullptr) == value;
}

// The decimal of `count` significant digits nearest to a positive value.
Decimal nearestDecimal(float value, int count) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*e", count - 1, static_cast<double>(value));
  Decimal decimal{std::string(1, text[0]), 0};
  const char* at = text + 1;
  if (*at == '.') {
    for (++at; *at != 'e'; ++at) decimal.digits += *at;
  }
  decimal.exponent = std::atoi(at + 1);
  return decimal;
}

// The next decimal up with as many digits: 1.99 gives 2.00, 9.9 gives 10.
Decimal nextDecimalUp(Decimal decimal) {
  std::size_t position = decimal.digits.size();
  while (position > 0 && decimal.digits[position - 1] == '9') decimal.digits[--position] = '0';
  if (position == 0) {
    decimal.digits.insert(decimal.digits.begin(), '1');
    decimal.digits.pop_back();
    ++decimal.exponent;
  } else {
    ++decimal.digits[position - 1];
  }
  return decimal;
}

// The fewest digits that read back as the value, the nearest of that many.
// Only just above a power of two, where the gap to the single below is half
// the gap to the one above, can the nearest miss and the next one up fit.
Decimal shortestDigits(float value) {
  Decimal decimal{};
  for (int count = 1; count <= kMostDigits; ++count) {
    decimal = nearestDecimal(value, count);
    if (readsBackAs(decimal, value)) break;
    const Decimal up = nextDecimalUp(decimal);
    if (readsBackAs(up, value)) {
      decimal = up;
      break;
    }
  }
  while (decimal.digits.size() > 1 && decimal.digits.back() == '0') decimal.digits.pop_back();
  return decimal;
}

}  // namespace

namespace {

// Writes digits * 10^powerOfLast (digits not 0) in the fixed or the exponent
// form, whichever is shorter (fixed on a tie). Of the texts of the fewest
// characters the one nearest the value wins, so a whole number in fixed form
// is written with all its digits: `whole` is the value when it is a whole
// number of at most 64 bits, else 0.
char* writeDecimal(std::uint64_t digits, int powerOfLast, std::uint64_t whole, char* out) {
  while (digits % 10 == 0) {
    digits /= 10;
    ++powerOfLast;
  }
  const int count = decimalDigitCount(digits);
  const int powerOfFirst = count - 1 + powerOfLast;
  int fixedLength = count + powerOfLast;  // a whole number: the digits and zeros
  if (powerOfLast < 0) fixedLength = powerOfFirst >= 0 ? count + 1 : count + 1 - powerOfFirst;
  const int exponentDigits = std::abs(powerOfFirst) >= 100 ? 3 : 2;
  const int exponentLength = count + (count > 1 ? 1 : 0) + 2 + exponentDigits;
  // The digits go straight to their places.
  if (exponentLength < fixedLength) {
    putDecimalDigits(digits, count, out);
    if (count > 1) {
      insertDecimalPoint(out, 1, count);
      ++out;
    }
    out += count;
    *out++ = 'e';
    *out++ = powerOfFirst < 0 ? '-' : '+';
    putDecimalDigits(static_cast<std::uint64_t>(std::abs(powerOfFirst)), exponentDigits, out);
    return out + exponentDigits;
  }
  if (powerOfLast > 0 && whole != 0) {
    const int wholeCount = decimalDigitCount(whole);
    putDecimalDigits(whole, wholeCount, out);
    return out + wholeCount;
  }
  if (powerOfLast >= 0) {
    putDecimalDigits(digits, count, out);
    for (int zero = 0; zero < powerOfLast; ++zero) out[count + zero] = '0';
    return out + count + powerOfLast;
  }
  if (powerOfFirst >= 0) {
    putDecimalDigits(digits, count, out);
    insertDecimalPoint(out, powerOfFirst + 1, count);
    return out + count + 1;
  }
  *out++ = '0';
  *out++ = '.';
  for (int zero = 1; zero < -powerOfFirst; ++zero) *out++ = '0';
  putDecimalDigits(digits, count, out);
  return out + count;
}

}  // namespace

std::size_t writeShortestDecimal(float value, char* out) {
  char* end = out;
  if (std::signbit(value)) *end++ = '-';
  if (!std::isfinite(value)) {
    for (const char character : std::string_view(std::isnan(value) ? "nan" : "inf")) {
      *end++ = character;
    }
    return static_cast<std::size_t>(end - out);
  }
  const std::uint32_t bits = bitsOfSingle(value) & 0x7fffffffu;
  if (bits == 0) {
    *end++ = '0';
    return static_cast<std::size_t>(end - out);
  }
  const std::uint32_t biasedExponent = bits >> 23;
  std::uint32_t significand = bits & 0x7fffffu;
  int exponent = -149;
  // The gap below is half the gap above at a power of two, except at the
  // smallest normal exponent, whose lower neighbour is a subnormal.
  const bool narrowBelow = significand == 0 && biasedExponent > 1;
  if (biasedExponent != 0) {
    significand |= 0x800000u;
    exponent = static_cast<int>(biasedExponent) - 150;
  }
  const bool endsIncluded = significand % 2 == 0;

  // Whole numbers below 2^24, most fields of a design: their digits, which
  // below 100000 are always shorter than an exponent form.
  if (exponent <= 0 && exponent > -24 && (significand & ((1u << -exponent) - 1)) == 0) {
    const std::uint32_t whole = significand >> -exponent;
    if (whole < 100000) {
      const int count = decimalDigitCount(whole);
      putDecimalDigits(whole, count, end);
      return static_cast<std::size_t>(end + count - out);
    }
    return static_cast<std::size_t>(writeDecimal(whole, 0, whole, end) - out);
  }

  // In units of 2^(exponent - 2): v = 4m, the interval from 4m - 2 (or
  // 4m - 1) to 4m + 2. Scaled by 10^(9 - P'), P' being the power of ten of
  // v's first digit or one more, v has 9 or 10 digits and the interval is
  // more than 44 wide, so at least one digit can always go.
  const std::uint64_t four = std::uint64_t{4} * significand;
  const int leadingBit = exponent + bitWidth(significand) - 1;
  const int scale = 9 - floorLog10OfPowerOfTwo(leadingBit + 1);
  const ScaledFloor middle = scaleExactly(four, exponent - 2, scale);
  const ScaledFloor low = scaleExactly(four - (narrowBelow ? 1 : 2), exponent - 2, scale);
  const ScaledFloor high = scaleExactly(four + 2, exponent - 2, scale);

  // Each quotient is floor(end / 10^dropped); `exact` tells whether the end
  // divided by 10^dropped is a whole number.
  std::uint64_t highQuotient = high.value;
  std::uint64_t lowQuotient = low.value;
  std::uint64_t middleQuotient = middle.value;
  bool highExact = high.exact;
  bool lowExact = low.exact;
  int dropped = 0;
  std::uint64_t firstDropped = 0;  // the highest digit of v dropped
  bool restZero = middle.exact;    // v's dropped digits below that one are zeros
  for (;;) {
    const std::uint64_t nextHigh = highQuotient / 10;
    const bool nextHighExact = highExact && highQuotient % 10 == 0;
    const std::uint64_t nextLow = lowQuotient / 10;
    const bool nextLowExact = lowExact && lowQuotient % 10 == 0;
    // The largest candidate one digit shorter that is not above the interval.
    const std::uint64_t candidate = nextHigh - (!endsIncluded && nextHighExact ? 1 : 0);
    const bool inside = endsIncluded ? candidate > nextLow || (candidate == nextLow && nextLowExact)
                                     : candidate > nextLow;
    if (!inside) break;
    highQuotient = nextHigh;
    highExact = nextHighExact;
    lowQuotient = nextLow;
    lowExact = nextLowExact;
    restZero = restZero && firstDropped == 0;
    firstDropped = middleQuotient % 10;
    middleQuotient /= 10;
    ++dropped;
  }

  auto withinInterval = [&](std::uint64_t candidate) {
    const bool belowHigh =
        endsIncluded ? candidate <= highQuotient
                     : candidate < highQuotient || (candidate == highQuotient && !highExact);
    const bool aboveLow = endsIncluded
                              ? candidate > lowQuotient || (candidate == lowQuotient && lowExact)
                              : candidate > lowQuotient;
    return belowHigh && aboveLow;
  };
  const std::uint64_t down = middleQuotient;
  const std::uint64_t up = middleQuotient + 1;
  std::uint64_t digits;
  if (firstDropped < 5 || (firstDropped == 5 && restZero && down % 2 == 0)) {
    digits = withinInterval(down) ? down : up;
  } else {
    digits = withinInterval(up) ? up : down;
  }
  // Singles from 2^24 up are whole numbers; a fixed form is chosen only for
  // those below 10^15.
  const std::uint64_t whole =
      exponent >= 0 && exponent < 40 ? std::uint64_t{significand} << exponent : 0;
  return static_cast<std::size_t>(writeDecimal(digits, dropped - scale, whole, end) - out);
}

std::string shortestDecimal(float value) {
  char text[kLongestShortestDecimal];
  return std::string(text, writeShortestDecimal(value, text));
}

std::string shortestDecimalWritten(float value) {
  if (std::isnan(value)) return "nan";
  const std::string sign = std::signbit(value) ? "-" : "";
  const float magnitude = std::fabs(value);
  if (std::isinf(magnitude)) return sign + "inf";
  if (magnitude == 0) return sign + "0";

  const Decimal decimal = shortestDigits(magnitude);
  const std::string& digits = decimal.digits;
  const int count = static_cast<int>(digits.size());
  const int exponent = decimal.exponent;

  std::string exponentForm = digits.substr(0, 1);
  if (count > 1) exponentForm += "." + digits.substr(1);
  const int shownExponent = std::abs(exponent);
  exponentForm += exponent < 0 ? "e-" : "e+";
  if (shownExponent < 10) exponentForm += '0';
  exponentForm += std::to_string(shownExponent);

  std::string fixedForm;
  if (exponent >= count - 1) {
    // A whole number: its exact digits, which the shortest digits followed
    // by zeros match wherever a single is finer than 1.
    char text[48];
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(magnitude));
    fixedForm = text;
  } else if (exponent >= 0) {
    const auto whole = static_cast<std::size_t>(exponent + 1);
    fixedForm = digits.substr(0, whole) + "." + digits.substr(whole);
  } else {
    fixedForm = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  return sign + (fixedForm.size() <= exponentForm.size() ? fixedForm : exponentForm);
}

}  // namespace dalmoret
