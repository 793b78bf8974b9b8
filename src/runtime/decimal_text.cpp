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
#include <cstring>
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

// The digits of the shortest decimal in an interval, scaled exactly to
// whole numbers (its ends `low` and `high`, the value `middle`): as many
// digits dropped from the right as leave a number in the interval, and of
// the numbers of that many digits the nearest to the value, ties to the even
// one. The interval must hold a multiple of ten, so at least one digit goes.
struct ShortestDigits {
  std::uint64_t digits;
  int dropped;
};

// The interval and the value with `dropped` digits dropped: each quotient is
// floor(end / 10^dropped); `exact` tells whether the end divided by
// 10^dropped is a whole number.
struct IntervalQuotients {
  std::uint64_t highQuotient;
  std::uint64_t lowQuotient;
  std::uint64_t middleQuotient;
  bool highExact;
  bool lowExact;
  int dropped;
  std::uint64_t firstDropped;  // the highest digit of v dropped
  bool restZero;               // v's dropped digits below that one are zeros
};

// Drops kDigits more digits (10^kDigits is kPower) where a number that much
// shorter is still in the interval. Dropping several at once where that
// holds comes to the same as dropping them one by one: a multiple of
// 10^(n + k) is a multiple of every 10^(n + j) below it.
template <std::uint64_t kPower, int kDigits>
[[gnu::always_inline]] inline bool dropIfInside(IntervalQuotients& at, bool endsIncluded) {
  const std::uint64_t nextHigh = at.highQuotient / kPower;
  const bool nextHighExact = at.highExact && at.highQuotient % kPower == 0;
  const std::uint64_t nextLow = at.lowQuotient / kPower;
  const bool nextLowExact = at.lowExact && at.lowQuotient % kPower == 0;
  // The largest candidate that much shorter that is not above the interval.
  const std::uint64_t candidate = nextHigh - (!endsIncluded && nextHighExact ? 1 : 0);
  const bool inside = endsIncluded ? candidate > nextLow || (candidate == nextLow && nextLowExact)
                                   : candidate > nextLow;
  if (!inside) return false;
  constexpr std::uint64_t kBelowFirst = kPower / 10;
  const std::uint64_t droppedPart = at.middleQuotient % kPower;
  at.highQuotient = nextHigh;
  at.highExact = nextHighExact;
  at.lowQuotient = nextLow;
  at.lowExact = nextLowExact;
  at.restZero = at.restZero && at.firstDropped == 0 && droppedPart % kBelowFirst == 0;
  at.firstDropped = droppedPart / kBelowFirst;
  at.middleQuotient /= kPower;
  at.dropped += kDigits;
  return true;
}

[[gnu::always_inline]] inline ShortestDigits shortestInInterval(ScaledFloor low, ScaledFloor middle,
                                                                ScaledFloor high,
                                                                bool endsIncluded) {
  IntervalQuotients at{high.value, low.value, middle.value, high.exact, low.exact,
                       0,          0,         middle.exact};
  // Eight digits at a time while they go, then four, two and one: fewer
  // than eight are left to drop after the first.
  while (dropIfInside<100000000, 8>(at, endsIncluded)) {
  }
  dropIfInside<10000, 4>(at, endsIncluded);
  dropIfInside<100, 2>(at, endsIncluded);
  dropIfInside<10, 1>(at, endsIncluded);
  const std::uint64_t highQuotient = at.highQuotient;
  const std::uint64_t lowQuotient = at.lowQuotient;
  const bool highExact = at.highExact;
  const bool lowExact = at.lowExact;
  const std::uint64_t firstDropped = at.firstDropped;
  const bool restZero = at.restZero;
  const int dropped = at.dropped;

  auto withinInterval = [&](std::uint64_t candidate) {
    const bool belowHigh =
        endsIncluded ? candidate <= highQuotient
                     : candidate < highQuotient || (candidate == highQuotient && !highExact);
    const bool aboveLow = endsIncluded
                              ? candidate > lowQuotient || (candidate == lowQuotient && lowExact)
                              : candidate > lowQuotient;
    return belowHigh && aboveLow;
  };
  const std::uint64_t down = at.middleQuotient;
  const std::uint64_t up = at.middleQuotient + 1;
  std::uint64_t digits;
  if (firstDropped < 5 || (firstDropped == 5 && restZero && down % 2 == 0)) {
    digits = withinInterval(down) ? down : up;
  } else {
    digits = withinInterval(up) ? up : down;
  }
  return {digits, dropped};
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

  const ShortestDigits shortest = shortestInInterval(low, middle, high, endsIncluded);
  // Singles from 2^24 up are whole numbers; a fixed form is chosen only for
  // those below 10^15.
  const std::uint64_t whole =
      exponent >= 0 && exponent < 40 ? std::uint64_t{significand} << exponent : 0;
  return writeDecimal(out, shortest.digits, shortest.dropped - scale, whole);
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
  static_cast<void>(out.reserve(kLongestShortestDouble));
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const std::uint64_t biasedExponent = bits >> 52 & 0x7ffU;
  std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
  // Normal numbers from about 5e-10 to 2^53, where scaled exactly by a power
  // of ten within kPowersOfFive they fit in 64 bits: every figure of a design
  // but the odd absurd one. The rest go the slow way.
  const int exponent = static_cast<int>(biasedExponent) - 1075;
  if (biasedExponent != 0 && exponent < 1 && exponent >= -83) {
    if (std::signbit(value)) out.put('-');
    const bool narrowBelow = significand == 0 && biasedExponent > 1;
    significand |= std::uint64_t{1} << 52;
    if (exponent > -53 && (significand & ((std::uint64_t{1} << -exponent) - 1)) == 0) {
      // A whole number below 2^53: its digits are the shortest.
      const std::uint64_t whole = significand >> -exponent;
      if (whole < 100000) return writeShortDigits(out, whole, decimalDigitCount(whole));
      return writeDecimal(out, whole, 0, whole);
    }
    // Scaled so that the interval, a gap wide (2^exponent, or three quarters
    // of it just above a power of two), is 75 to 1000 wide: it then holds a
    // multiple of ten, and the value scaled stays below 2^53 * 1000.
    // In units of 2^(exponent - 2) the value is 4m, its interval from 4m - 2
    // (or 4m - 1) to 4m + 2: the three times 5^scale share one product,
    // and the powers of two one shift right (exponent - 2 + scale is 0 to
    // -58 over this range).
    const bool endsIncluded = significand % 2 == 0;
    const int scale = 2 - floorLog10OfPowerOfTwo(exponent);
    const Uint128 factor = kPowersOfFive[static_cast<std::size_t>(scale)];
    const auto right = static_cast<unsigned>(-(exponent - 2 + scale));
    const Uint128 cutMask = (Uint128{1} << right) - 1;
    auto scaled = [&](Uint128 product) {
      return ScaledFloor{static_cast<std::uint64_t>(product >> right), (product & cutMask) == 0};
    };
    const Uint128 middleProduct = Uint128{4 * significand} * factor;
    const ScaledFloor middle = scaled(middleProduct);
    const ScaledFloor low = scaled(middleProduct - (narrowBelow ? factor : 2 * factor));
    const ScaledFloor high = scaled(middleProduct + 2 * factor);
    const ShortestDigits shortest = shortestInInterval(low, middle, high, endsIncluded);
    return writeDecimal(out, shortest.digits, shortest.dropped - scale, 0);
  }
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
