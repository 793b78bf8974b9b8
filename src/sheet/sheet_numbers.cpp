// SPDX-License-Identifier: MIT
#include "sheet/sheet_numbers.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/decimal_text.hpp"

namespace dalmoret {

namespace {

constexpr int kProgramDigits = 12;
constexpr std::int64_t kDigitsTop = 1'000'000'000'000;  // 10^kProgramDigits
constexpr int kLeastFixedExponent = -5;
constexpr int kFixedExponentEnd = 15;

// value × 10^power, in at most a few correctly rounded steps.
double scaleByTen(double value, int power) {
  constexpr int kTop = 22;
  while (power > kTop) {
    value *= kDoublePowersOfTen[kTop];
    power -= kTop;
  }
  while (power < -kTop) {
    value /= kDoublePowersOfTen[kTop];
    power += kTop;
  }
  return power >= 0 ? value * kDoublePowersOfTen[static_cast<std::size_t>(power)]
                    : value / kDoublePowersOfTen[static_cast<std::size_t>(-power)];
}

// scaleByTen(1, k) for k from -22 to 22, made when the program is compiled
// by the same correctly rounded operations.
constexpr int kLeastTableTen = -22;
constexpr int kMostTableTen = 22;
constexpr std::array<double, kMostTableTen - kLeastTableTen + 1> kTensToThe = [] {
  std::array<double, kMostTableTen - kLeastTableTen + 1> tens{};
  for (int power = kLeastTableTen; power <= kMostTableTen; ++power) {
    tens[static_cast<std::size_t>(power - kLeastTableTen)] =
        power >= 0 ? kDoublePowersOfTen[static_cast<std::size_t>(power)]
                   : 1 / kDoublePowersOfTen[static_cast<std::size_t>(-power)];
  }
  return tens;
}();
double tenToThe(int power) { return kTensToThe[static_cast<std::size_t>(power - kLeastTableTen)]; }

// The decimal exponent of a positive finite value: 10^e <= value < 10^(e+1).
int decimalExponent(double value) {
  // floor(e2 · log10 2) of the binary exponent e2, as 78913 / 2^18 gives it.
  constexpr int kMantissaBits = 52;
  constexpr int kExponentBias = 1023;
  std::uint64_t bits = 0;  // the browser's library has no std::bit_cast
  std::memcpy(&bits, &value, sizeof bits);
  const int binary = static_cast<int>(bits >> kMantissaBits & 0x7FFU) - kExponentBias;
  int exponent = (binary * 78913) >> 18;  // NOLINT(hicpp-signed-bitwise): floors, as C++20 says
  // The estimate is the exponent or one short of it. Within the table, one
  // step up without a branch (which way it goes depends on the value's
  // digits) and the same two comparisons as the search below makes.
  if (exponent >= kLeastTableTen && exponent + 1 <= kMostTableTen) {
    exponent += tenToThe(exponent + 1) <= value ? 1 : 0;
    if (exponent + 1 <= kMostTableTen && tenToThe(exponent + 1) > value &&
        tenToThe(exponent) <= value) {
      return exponent;
    }
  }
  while (scaleByTen(1, exponent + 1) <= value) ++exponent;
  while (scaleByTen(1, exponent) > value) --exponent;
  return exponent;
}

// The nearest whole number of a value from 0 to 2^52, ties to even: adding
// and taking away 2^52 leaves no fraction, in every build alike.
std::int64_t roundedPositive(double value) {
  constexpr double kNoFraction = 0x1p52;
  return static_cast<std::int64_t>(value + kNoFraction - kNoFraction);
}

// Short texts are made in a 64-bit word and stored with one write of eight
// bytes, the first character in the lowest byte, as memory holds it on the
// machines the program is built for (x86-64 and WebAssembly).
static_assert(std::endian::native == std::endian::little, "texts are built in little-endian words");
constexpr std::uint64_t kZeroCharacters = 0x3030303030303030U;  // "00000000"

// The text of "00" to "99" as a word, the first digit in its lowest byte.
std::uint64_t digitPair(std::uint64_t pair) {
  std::uint16_t text = 0;
  std::memcpy(&text, kDigitPairs.data() + 2 * pair, 2);
  return text;
}

// The four digits of a value below 10^4 as text in the low half of a word,
// leading zeros included, from its two digit pairs.
std::uint64_t fourDigitText(std::uint64_t value) {
  const std::uint64_t hundreds = value * 5243 >> 19;  // value / 100 below 10^4
  return digitPair(hundreds) | digitPair(value - 100 * hundreds) << 16;
}

// writeSheetFixed for 0 to 3 decimals and a figure of five to seven digits
// in its last places, made in one word with the point in it; its leading
// zeros are found in the word. Below zero or larger, as writeSheetFixed.
[[gnu::always_inline]] inline TextWriter writeLongFixed(TextWriter out, double value,
                                                        int decimals) {
  const auto places = static_cast<unsigned>(decimals);
  const double rounded =
      value * kDoublePowersOfTen[places] + 0x1p52 - 0x1p52;  // as roundedPositive
  if (!(rounded >= 0 && rounded < 1e7)) return writeSheetFixed(out, value, decimals);
  const auto scaled = static_cast<std::uint64_t>(static_cast<std::int64_t>(rounded));
  // Seven digits, the first in the lowest byte (the eighth, for 10^7, is a zero).
  constexpr std::uint64_t kSevenZeros = kZeroCharacters >> 8;
  std::uint64_t text = eightDigitWord(scaled) >> 8;
  // The leading zeros dropped, as bits: the bytes before the first digit
  // that is not a zero, keeping at least the one before the point.
  const std::uint64_t unitsDigit = std::uint64_t{1} << (8 * (6 - places));
  const auto dropped =
      static_cast<unsigned>(std::countr_zero((text ^ kSevenZeros) | unitsDigit)) & ~7U;
  if (places > 0) {
    const unsigned point = 8 * (7 - places);
    text = (text & ((std::uint64_t{1} << point) - 1)) | std::uint64_t{'.'} << point |
           (text >> point) << (point + 8);
  }
  out.putWordText(text >> dropped, (places > 0 ? 8 : 7) - dropped / 8);
  return out;
}

}  // namespace

// writeSheetFixed for 0 to 3 decimals known where it is called. A figure of at
// most four digits in all, most of them, is put together from its two digit
// pairs with the point between the right digits, and loses the leading
// zeros before the digit before the point; any other as writeLongFixed.
template <int decimals>
[[gnu::noinline]] TextWriter writeFixedPlaces(TextWriter out, double value) {
  static_assert(decimals >= 0 && decimals <= 3, "four digits at most in the short form");
  const double rounded =
      value * kDoublePowersOfTen[decimals] + 0x1p52 - 0x1p52;  // as roundedPositive
  if (!(rounded >= 0 && rounded < 1e4)) return writeLongFixed(out, value, decimals);
  const auto scaled = static_cast<std::uint64_t>(static_cast<std::int64_t>(rounded));
  const std::uint64_t digits = fourDigitText(scaled);
  const std::uint64_t first = digits & 0xFFFFU;
  const std::uint64_t last = digits >> 16;
  constexpr std::uint64_t kPoint = '.';
  std::uint64_t text = 0;
  std::size_t dropped = 0;        // leading zeros, at most those before the digit before the point
  if constexpr (decimals == 0) {  // "1234"
    text = first | last << 16;
    dropped = (scaled < 1000 ? 1U : 0U) + (scaled < 100 ? 1U : 0U) + (scaled < 10 ? 1U : 0U);
  } else if constexpr (decimals == 1) {  // "123.4"
    text = first | (last & 0xFFU) << 16 | kPoint << 24 | (last >> 8) << 32;
    dropped = (scaled < 1000 ? 1U : 0U) + (scaled < 100 ? 1U : 0U);
  } else if constexpr (decimals == 2) {  // "12.34"
    text = first | kPoint << 16 | last << 24;
    dropped = scaled < 1000 ? 1U : 0U;
  } else {  // "1.234"
    text = (first & 0xFFU) | kPoint << 8 | (first >> 8) << 16 | last << 24;
  }
  out.putWordText(text >> (8 * dropped), (decimals > 0 ? 5 : 4) - dropped);
  return out;
}

template TextWriter writeFixedPlaces<0>(TextWriter out, double value);
template TextWriter writeFixedPlaces<1>(TextWriter out, double value);
template TextWriter writeFixedPlaces<2>(TextWriter out, double value);
template TextWriter writeFixedPlaces<3>(TextWriter out, double value);

// A figure that counts things (turns, layers, strands, gauges): a whole
// number below 10^7 in one word, as writeNumber writes it, one below 100
// (gauges, strands, most layers) straight from its digit pair; anything
// else by writeNumber itself.
TextWriter writeCount(TextWriter out, double value) {
  if (value >= 0 && value < 100) {
    const auto whole = static_cast<std::size_t>(value);
    if (static_cast<double>(whole) == value) {
      const std::size_t oneDigit = whole < 10 ? 1 : 0;
      std::memcpy(out.reserve(2), kDigitPairs.data() + 2 * whole + oneDigit, 2);
      out.advance(2 - oneDigit);
      return out;
    }
  }
  const double magnitude = std::fabs(value);
  if (magnitude + 0x1p52 - 0x1p52 == magnitude && magnitude < 1e7) {
    return writeFixedPlaces<0>(out, value);
  }
  return writeNumber(out, value);
}

// `digits` significant digits in fixed form, for values that span decades.
TextWriter writeSignificant(TextWriter out, double value, int digits) {
  if (value == 0 || !std::isfinite(value)) return writeSheetFixed(out, value, 0);
  const int exponent = decimalExponent(std::fabs(value));
  const int decimals = exponent >= digits - 1 ? 0 : digits - 1 - exponent;
  switch (decimals) {
    case 0:
      return writeFixedPlaces<0>(out, value);
    case 1:
      return writeFixedPlaces<1>(out, value);
    case 2:
      return writeFixedPlaces<2>(out, value);
    case 3:
      return writeFixedPlaces<3>(out, value);
    default:
      break;
  }
  // A figure below 1, "0.00004088": "0." and zeros, then its last four
  // places from their two digit pairs, as writeSheetFixed writes it.
  constexpr int kMostZeroed = 19;  // as writeSheetFixed takes them; "0." and 22 zeros put down
  if (decimals > kMostZeroed) return writeNumber(out, value);  // below 10^-16, "1.234e-17"
  const double rounded =
      value * kDoublePowersOfTen[static_cast<std::size_t>(decimals)] + 0x1p52 - 0x1p52;
  if (!(rounded >= 0 && rounded < 1e4)) return writeSheetFixed(out, value, decimals);
  constexpr std::uint64_t kZeroPoint = 0x3030303030302E30U;  // "0.000000"
  out.storeWordAt(0, kZeroPoint);
  out.storeWordAt(8, kZeroCharacters);
  out.storeWordAt(16, kZeroCharacters);
  const auto scaled = static_cast<std::uint64_t>(static_cast<std::int64_t>(rounded));
  const auto length = static_cast<std::size_t>(2 + decimals);
  out.storeWordAt(length - 4, fourDigitText(scaled));
  out.advance(length);
  return out;
}

namespace {

// The binary exponent's decimal estimate e for which a value's twelve digits
// come from one multiplication by an exact power of ten, 10^(11 - e) and
// 10^(10 - e) both at most 10^22.
constexpr int kLeastQuickEstimate = -11;
constexpr int kMostQuickEstimate = 10;

// A positive value's first twelve significant digits as a whole number,
// rounded, and the decimal exponent of the first: 10^exponent <= value <
// 10^(exponent + 1) as the rounding has it.
struct TwelveDigits {
  std::uint64_t digits;  // 10^11 to below 10^12; less only for a subnormal value
  int exponent;
};

// roundedPositive(value * scale) for a product below 2^52, read from the bits
// of the sum with 2^52: its last 52 bits are then the whole number itself.
std::uint64_t roundedProduct(double value, double scale) {
  constexpr double kNoFraction = 0x1p52;
  return __builtin_bit_cast(std::uint64_t, value * scale + kNoFraction) -
         __builtin_bit_cast(std::uint64_t, kNoFraction);
}

// For an estimate in the quick range: the digits at the estimate, 10^11 at
// least (the estimate is never above the exponent); where they reach 10^12,
// the exponent is one above the estimate, and the digits are those at it.
// (A jump measures faster here than working out both and choosing: few
// values take it, and the product waits for no comparison before it.)
TwelveDigits quickTwelveDigits(double value, int estimate) {
  const auto scale = static_cast<std::size_t>(kProgramDigits - 1 - estimate);
  const std::uint64_t atEstimate = roundedProduct(value, kDoublePowersOfTen[scale]);
  if (atEstimate >= static_cast<std::uint64_t>(kDigitsTop)) {
    return {roundedProduct(value, kDoublePowersOfTen[scale - 1]), estimate + 1};
  }
  return {atEstimate, estimate};
}

// For an estimate outside it: scaled in steps, the exponent corrected either
// way. Out of line, as a sheet's figures hardly ever come here.
[[gnu::noinline]] TwelveDigits farTwelveDigits(double value, int exponent) {
  std::int64_t digits = roundedPositive(scaleByTen(value, kProgramDigits - 1 - exponent));
  if (digits >= kDigitsTop) {
    ++exponent;
    digits = roundedPositive(scaleByTen(value, kProgramDigits - 1 - exponent));
  }
  if (digits >= kDigitsTop) {
    digits /= 10;  // 9.999999999995 rounds up to 10
  } else if (digits < kDigitsTop / 10) {
    --exponent;
    digits = roundedPositive(scaleByTen(value, kProgramDigits - 1 - exponent));
  }
  return {static_cast<std::uint64_t>(digits), exponent};
}

// Twelve digits as text: the characters of the leading eight in `first`, of
// the last four in the low half of `second`, and how many of them are left
// without the trailing zeros (at least one, so a subnormal value gives "0").
struct DigitText {
  std::uint64_t first;
  std::uint64_t second;
  int count;
};

// The four digits of every number below 10^4, each 0 to 9 in a byte of its
// own, the first in the lowest.
constexpr std::array<std::uint32_t, 10000> kFourDigits = [] {
  std::array<std::uint32_t, 10000> table{};
  for (std::uint32_t value = 0; value < table.size(); ++value) {
    table[value] =
        value / 1000 | (value / 100 % 10) << 8 | (value / 10 % 10) << 16 | (value % 10) << 24;
  }
  return table;
}();

// kFourDigits of a value below 10^4, in the low half of a word.
std::uint64_t fourDigits(std::uint64_t value) {
  return kFourDigits[static_cast<std::size_t>(value)];
}

// Whole bytes of zero bits at the top or the bottom of a word, from 0 to 8.
// (Unsigned, so the division by eight is a shift.)
int zeroBytesAtTop(std::uint64_t word) {
  return static_cast<int>(static_cast<unsigned>(std::countl_zero(word)) / 8);
}
int zeroBytesAtBottom(std::uint64_t word) {
  return static_cast<int>(static_cast<unsigned>(std::countr_zero(word)) / 8);
}

DigitText digitText(std::uint64_t digits) {
  // The two divisions do not wait for each other.
  const std::uint64_t upper = digits / 10000;
  const std::uint64_t leading = digits / 100000000;
  const std::uint64_t firstEight = fourDigits(leading) | fourDigits(upper - leading * 10000) << 32;
  const std::uint64_t lastFour = fourDigits(digits - upper * 10000);
  // The last digit that is not zero is the highest byte not zero of the word
  // that holds it: the last four, else the first eight (the bit set below the
  // digits makes even no digit at all count as one).
  const bool inLastFour = lastFour != 0;
  const std::uint64_t holder = (inLastFour ? lastFour << 32 : firstEight) | 1U;
  return {firstEight + kZeroCharacters, lastFour + (kZeroCharacters >> 32),
          (inLastFour ? kProgramDigits : 8) - zeroBytesAtTop(holder)};
}

// The forms writeNumber leaves to this: from eight digits before the point
// up to fifteen, no point at all, and the exponent form. Out of line, as
// few figures need them.
// (The text comes in its parts, which travel in registers.)
[[gnu::noinline]] TextWriter writeLargeOrExponentForm(TextWriter out, std::uint64_t first,
                                                      std::uint64_t second, int count,
                                                      int exponent) {
  DigitText text{first, second, count};
  // The point before digit `place` of the twelve (1 to 11).
  auto insertPoint = [&](int place) {
    if (place < 8) {
      text.second = text.second << 8 | text.first >> 56;
      text.first = withPointInWord(text.first, place);
    } else {
      text.second = withPointInWord(text.second, place - 8);
    }
  };
  if (exponent >= 0 && exponent < kFixedExponentEnd) {
    if (text.count <= exponent + 1) {
      // A whole number of more than twelve digits, or one that rounds to one.
      out.storeWordAt(0, text.first);
      out.storeWordAt(8, text.second);
      out.storeWordAt(kProgramDigits, kZeroCharacters);
      out.advance(static_cast<std::size_t>(exponent + 1));
      return out;
    }
    insertPoint(exponent + 1);
    out.storeWordAt(0, text.first);
    out.storeWordAt(8, text.second);
    out.advance(static_cast<std::size_t>(text.count + 1));
    return out;
  }
  if (text.count > 1) insertPoint(1);
  out.storeWordAt(0, text.first);
  out.storeWordAt(8, text.second);
  out.advance(static_cast<std::size_t>(text.count + (text.count > 1 ? 1 : 0)));
  out.put('e');
  out.put(exponent < 0 ? '-' : '+');
  const auto shown = static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent);
  return writeDigits(out, shown, decimalDigitCount(shown));
}

// A whole number from 1 to below 10^12. Below 10^8 its leading zeros are
// counted in its eight digits, where the first digit stands in the lowest
// byte that is not zero (the top bit, above every digit, keeps the count
// below eight even for no digits at all).
TextWriter writeWholeNumber(TextWriter out, std::uint64_t whole) {
  constexpr std::uint64_t kOneWord = 100'000'000;
  if (whole >= kOneWord) return writeWhole(out, whole);
  const std::uint64_t upper = whole / 10000;
  const std::uint64_t digits = fourDigits(upper) | fourDigits(whole - upper * 10000) << 32;
  const int leadingZeros = zeroBytesAtBottom(digits | std::uint64_t{1} << 63);
  out.putWordText((digits + kZeroCharacters) >> (8 * leadingZeros),
                  static_cast<std::size_t>(8 - leadingZeros));
  return out;
}

}  // namespace

TextWriter writeNumber(TextWriter out, double value) {
  constexpr int kExponentBias = 1023;
  constexpr int kMantissaBits = 52;
  constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
  constexpr std::uint64_t kInfinityBits = 0x7FF0000000000000U;
  // The browser's library has no std::bit_cast.
  const auto bits = __builtin_bit_cast(std::uint64_t, value);
  const std::uint64_t magnitude = bits & ~kSignBit;
  // A zero of either sign wraps round to the top, beside the infinities and
  // the NaNs: one test for every value that is not written with digits.
  if (magnitude - 1 >= kInfinityBits - 1) {
    // The sheet gives no infinities; a zero is written without its sign.
    out.put(magnitude == 0 ? "0" : "null");
    return out;
  }
  static_cast<void>(out.reserve(kNumberRoom));
  // The sign is put down for every value and kept for a negative one.
  *out.reserve(1) = '-';
  out.advance(bits >> 63);
  const auto positive = __builtin_bit_cast(double, magnitude);
  // Whole numbers (turns, layers, gauges, most fuses) as they are.
  constexpr double kLargestWhole = 1e12;
  if (positive < kLargestWhole) {
    const auto whole = static_cast<std::int64_t>(positive);
    if (static_cast<double>(whole) == positive) {
      return writeWholeNumber(out, static_cast<std::uint64_t>(whole));
    }
  }
  // The estimate from the binary exponent is the decimal one or one less:
  // floor(e2 · log10 2), as 78913 / 2^18 gives it for any exponent here.
  const int binary = static_cast<int>(magnitude >> kMantissaBits) - kExponentBias;
  // NOLINTNEXTLINE(hicpp-signed-bitwise): the shift floors, as C++20 says
  const int estimate = (binary * 78913) >> 18;
  const TwelveDigits twelve = estimate >= kLeastQuickEstimate && estimate <= kMostQuickEstimate
                                  ? quickTwelveDigits(positive, estimate)
                                  : farTwelveDigits(positive, estimate);
  const int exponent = twelve.exponent;
  const DigitText text = digitText(twelve.digits);
  constexpr int kPointsInTheFirstWord = 7;
  if (exponent >= 0 && exponent < kPointsInTheFirstWord && text.count > exponent + 1) {
    // The usual figure: the point among the first eight digits.
    out.storeWordAt(0, withPointInWord(text.first, exponent + 1));
    out.storeWordAt(8, text.second << 8 | text.first >> 56);
    out.advance(static_cast<std::size_t>(text.count + 1));
    return out;
  }
  if (exponent < 0 && exponent >= kLeastFixedExponent) {
    // "0." and the zeros after the point, then the digits.
    constexpr std::uint64_t kZeroPoint = 0x3030303030302E30U;  // "0.000000"
    out.putWordText(kZeroPoint, static_cast<std::size_t>(1 - exponent));
    out.storeWordAt(0, text.first);
    out.storeWordAt(8, text.second);
    out.advance(static_cast<std::size_t>(text.count));
    return out;
  }
  return writeLargeOrExponentForm(out, text.first, text.second, text.count, exponent);
}

void appendNumber(std::string& text, double value) {
  appendWritten(text, kNumberRoom, [&](TextWriter out) { return writeNumber(out, value); });
}

TextWriter writeSheetFixed(TextWriter out, double value, int decimals) {
  if (!fitsFixedForm(value, decimals)) return writeNumber(out, value);
  return writeFixed(out, value, decimals);
}

void appendSheetFixed(std::string& text, double value, int decimals) {
  appendWritten(text, kNumberRoom,
                [&](TextWriter out) { return writeSheetFixed(out, value, decimals); });
}

}  // namespace dalmoret
