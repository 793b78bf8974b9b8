// SPDX-License-Identifier: MIT
// Numbers as decimal text.
//
// The shortest decimal of a single: a single v = m * 2^e reads back from
// every decimal inside the interval halfway to its neighbours (ends included
// when m is even: ties go to the even significand). Scaled by a power of ten
// to about eleven digits, exactly, the interval's ends and v are whole
// numbers with a flag telling whether anything was cut off. Digits are then
// dropped from the right as long as a number with that many fewer digits
// still lies in the interval; of the last such numbers, the one nearest v is
// written.

#include "runtime/decimal_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "runtime/decimal_scaling.hpp"

namespace dalmoret {

void TextWriter::roomExceeded(std::size_t count) const {
  std::fprintf(stderr, "dalmoret: a text writer needs %zu bytes and has %zu left\n", count,
               roomLeft());
  std::abort();
}

namespace {

// The nearest whole number of a value from 0 to 2^52, ties to even: adding
// and taking away 2^52 leaves no fraction, in every build alike.
std::int64_t roundedPositive(double value) {
  constexpr double kNoFraction = 0x1p52;
  return static_cast<std::int64_t>(value + kNoFraction - kNoFraction);
}

}  // namespace

TextWriter writeWhole(TextWriter out, std::uint64_t value) {
  const int count = decimalDigitCount(value);
  if (count > 8) return writeDigits(out, value, count);
  out.putWordText(eightDigitWord(value) >> (8 * (8 - count)), static_cast<std::size_t>(count));
  return out;
}

namespace {

// Writes digits * 10^powerOfLast (digits not 0) in the fixed or the exponent
// form, whichever is shorter (fixed on a tie). Of the texts of the fewest
// characters the one nearest the value wins, so a whole number in fixed form
// is written with all its digits: `whole` is the value when it is a whole
// number of at most 64 bits, else 0. Needs kLongestShortestSingle bytes of
// room for a single's digits, which then go in one word where they are at
// most eight characters: the fixed form is the shorter one, so they start
// within the first seven.
TextWriter writeDecimal(TextWriter out, std::uint64_t digits, int powerOfLast,
                        std::uint64_t whole) {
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
  const bool inWord = count < 8;  // and a point
  if (exponentLength < fixedLength) {
    if (count == 1) {
      out.put(static_cast<char>('0' + digits));
    } else {
      out = inWord ? writeShortDigitsWithPoint(out, digits, count, 1)
                   : writeDigitsWithPoint(out, digits, count, 1);
    }
    out.put('e');
    out.put(powerOfFirst < 0 ? '-' : '+');
    return writeDigits(out, static_cast<std::uint64_t>(std::abs(powerOfFirst)), exponentDigits);
  }
  if (powerOfLast > 0 && whole != 0) return writeDigits(out, whole, decimalDigitCount(whole));
  if (powerOfLast >= 0) {
    out = inWord ? writeShortDigits(out, digits, count) : writeDigits(out, digits, count);
    out.putRepeated('0', static_cast<std::size_t>(powerOfLast));
    return out;
  }
  if (powerOfFirst >= 0) {
    return inWord ? writeShortDigitsWithPoint(out, digits, count, powerOfFirst + 1)
                  : writeDigitsWithPoint(out, digits, count, powerOfFirst + 1);
  }
  out.put("0.");
  out.putRepeated('0', static_cast<std::size_t>(-powerOfFirst - 1));
  return inWord ? writeShortDigits(out, digits, count) : writeDigits(out, digits, count);
}

}  // namespace

TextWriter writeShortestDecimal(TextWriter out, float value) {
  static_cast<void>(out.reserve(kLongestShortestSingle));
  if (std::signbit(value)) out.put('-');
  if (!std::isfinite(value)) {
    out.put(std::isnan(value) ? "nan" : "inf");
    return out;
  }
  const std::uint32_t bits = bitsOfSingle(value) & 0x7fffffffu;
  if (bits == 0) {
    out.put('0');
    return out;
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
    if (whole < 100000) return writeShortDigits(out, whole, decimalDigitCount(whole));
    return writeDecimal(out, whole, 0, whole);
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
  return writeDecimal(out, digits, dropped - scale, whole);
}

TextWriter writeShortestDecimalByPrintf(TextWriter out, double value) {
  static_cast<void>(out.reserve(kLongestShortestDouble));
  if (std::signbit(value)) out.put('-');
  const double magnitude = std::fabs(value);
  if (!std::isfinite(magnitude)) {
    out.put(std::isnan(magnitude) ? "nan" : "inf");
    return out;
  }
  if (magnitude == 0) {
    out.put('0');
    return out;
  }
  // The nearest decimal of one digit, two, ... that reads back as the value.
  // Only just above a power of two, where the gap below is half the gap
  // above, can the nearest miss while the next one up reads back.
  constexpr int kMostDigits = 17;
  char text[32];
  std::uint64_t digits = 0;
  int count = 0;
  int powerOfFirst = 0;
  for (count = 1; count <= kMostDigits; ++count) {
    std::snprintf(text, sizeof text, "%.*e", count - 1, magnitude);
    digits = static_cast<std::uint64_t>(text[0] - '0');
    const char* at = text + (count > 1 ? 2 : 1);
    for (int digit = 1; digit < count; ++digit) {
      digits = digits * 10 + static_cast<std::uint64_t>(*at++ - '0');
    }
    powerOfFirst = std::atoi(at + 1);
    auto readsBack = [&](std::uint64_t candidate) {
      char read[48];
      std::snprintf(read, sizeof read, "%llue%d", static_cast<unsigned long long>(candidate),
                    powerOfFirst - count + 1);
      return std::strtod(read, nullptr) == magnitude;
    };
    if (readsBack(digits)) break;
    if (readsBack(digits + 1)) {
      ++digits;  // 99 + 1 has one digit more, and writeDecimal counts them itself
      break;
    }
  }
  // The fixed form of a whole number shows its exact digits. Below 2^64
  // writeDecimal writes them; from there to 10^22, where the fixed form may
  // still be the shorter, printf does.
  const bool whole = std::floor(magnitude) == magnitude;
  if (whole && magnitude < 0x1p64) {
    return writeDecimal(out, digits, powerOfFirst - count + 1,
                        static_cast<std::uint64_t>(magnitude));
  }
  const int exponentLength = count + (count > 1 ? 1 : 0) + (powerOfFirst >= 100 ? 5 : 4);
  if (whole && powerOfFirst + 1 <= exponentLength) {
    std::snprintf(text, sizeof text, "%.0f", magnitude);
    out.put(text);
    return out;
  }
  return writeDecimal(out, digits, powerOfFirst - count + 1, 0);
}

TextWriter writeShortestDecimal(TextWriter out, double value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  char* const start = out.reserve(kLongestShortestDouble);
  out.advanceTo(std::to_chars(start, start + kLongestShortestDouble, value).ptr);
  return out;
#else
  return writeShortestDecimalByPrintf(out, value);
#endif
}

void appendShortestDecimal(std::string& text, float value) {
  appendWritten(text, kLongestShortestSingle,
                [&](TextWriter out) { return writeShortestDecimal(out, value); });
}

void appendShortestDecimal(std::string& text, double value) {
  appendWritten(text, kLongestShortestDouble,
                [&](TextWriter out) { return writeShortestDecimal(out, value); });
}

std::string shortestDecimal(float value) {
  std::string text;
  appendShortestDecimal(text, value);
  return text;
}

std::string shortestDecimal(double value) {
  std::string text;
  appendShortestDecimal(text, value);
  return text;
}

bool fitsFixedForm(double value, int places) {
  constexpr double kLargestFixed = 1e12;  // with three places still below 2^52
  if (places < 0 || places > kMostFixedPlaces || !(std::fabs(value) < kLargestFixed)) return false;
  // Places that would take the figure past 2^52, where whole numbers end.
  return std::fabs(value) * kDoublePowersOfTen[static_cast<std::size_t>(places)] < 0x1p52;
}

TextWriter writeFixed(TextWriter out, double value, int places) {
  if (!fitsFixedForm(value, places)) return writeShortestDecimal(out, value);
  static_cast<void>(out.reserve(kLongestFixed));
  const double scale = kDoublePowersOfTen[static_cast<std::size_t>(places)];
  const auto scaled = static_cast<std::uint64_t>(roundedPositive(std::fabs(value) * scale));
  if (value < 0 && scaled != 0) out.put('-');
  if (places == 0) return writeWhole(out, scaled);
  return writeUnitsWithPoint(out, scaled, places);
}

TextWriter writeUnitsWithPoint(TextWriter out, std::uint64_t units, int places) {
  static_cast<void>(out.reserve(kLongestUnitsWithPoint));
  const int count = std::max(decimalDigitCount(units), places + 1);
  if (count < 8) {  // the text and its point in one word
    const auto dropped = static_cast<unsigned>(8 * (8 - count));
    out.putWordText(withPointInWord(eightDigitWord(units) >> dropped, count - places),
                    static_cast<std::size_t>(count + 1));
    return out;
  }
  return writeDigitsWithPoint(out, units, count, count - places);
}

void appendFixed(std::string& text, double value, int places) {
  appendWritten(text, kLongestFixed,
                [&](TextWriter out) { return writeFixed(out, value, places); });
}

}  // namespace dalmoret
