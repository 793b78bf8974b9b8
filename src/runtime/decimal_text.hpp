// SPDX-License-Identifier: MIT
#pragma once

// Numbers as decimal text, for every writer of the program: the digits of
// whole numbers, the shortest decimal that reads back as a value (the form
// of the batch's JSON and CSV), and a fixed number of places (the form for
// people). Each form writes through a TextWriter (text_writer.hpp) and also
// appends to a std::string. Everything is worked out the same way in every
// build, the browser's included, so every build writes the same bytes. A
// writer needs room for the longest text it writes (its kLongest...
// constant) whatever the value, and may use all of that room.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/text_writer.hpp"

namespace dalmoret {

// "00" to "99": the characters of n at 2n and 2n + 1.
inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t pair = 0; pair < 100; ++pair) {
    pairs[2 * pair] = static_cast<char>('0' + pair / 10);
    pairs[2 * pair + 1] = static_cast<char>('0' + pair % 10);
  }
  return pairs;
}();

// 10^0 to 10^19: the powers of ten that fit in 64 bits.
inline constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

// 10^0 to 10^22: the powers of ten a double holds exactly.
inline constexpr std::array<double, 23> kDoublePowersOfTen = [] {
  std::array<double, 23> powers{};
  double power = 1;
  for (double& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

// The number of decimal digits of `value`, 1 for 0.
inline int decimalDigitCount(std::uint64_t value) {
  // The bit width times log10(2) is the count or one less. (The lowest bit
  // set changes no comparison with a power of ten above 1, and makes zero
  // count as one digit.)
  const std::uint64_t odd = value | 1;
  const auto guess = static_cast<std::size_t>(std::bit_width(odd) * 1233 >> 12);
  return static_cast<int>(guess) + (odd >= kPowersOfTen[guess] ? 1 : 0);
}

// The eight digits of a value below 10^8, leading zeros included, as the
// characters of a word (the first in the lowest byte), for putWordText:
// value / 10^4 by a multiplication exact over that range, then each half's
// pairs and digits split off side by side within the word (10486 / 2^20 for
// a division by 100 below 10^4, 103 / 2^10 for one by 10 below 100).
inline std::uint64_t eightDigitWord(std::uint64_t value) {
  const std::uint64_t upper = value * 109951163 >> 40;
  const std::uint64_t halves = upper | (value - upper * 10000) << 32;
  const std::uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007F0000007FU;
  const std::uint64_t pairs = hundreds | (halves - hundreds * 100) << 16;
  const std::uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F000FU;
  return (tens | (pairs - tens * 10) << 8) + 0x3030303030303030U;
}

// The last `count` decimal digits of `value`, leading zeros included.
inline TextWriter writeDigits(TextWriter out, std::uint64_t value, int count) {
  char* const start = out.reserve(static_cast<std::size_t>(count));
  if (count > 8) {
    // In words from the first: the leading one to eight digits as a whole
    // word, then each word of eight over the end of the one before, so no
    // store passes the end of the digits.
    const int words = (count - 1) / 8;  // of eight, after the leading digits
    const int leading = count - 8 * words;
    const std::uint64_t below = words == 2 ? 10000000000000000U : 100000000U;
    const std::uint64_t leadingWord =
        eightDigitWord(value / below % 100000000U) >> (8 * (8 - leading));
    std::memcpy(start, &leadingWord, sizeof leadingWord);
    if (words == 2) {
      const std::uint64_t middleWord = eightDigitWord(value / 100000000U % 100000000U);
      std::memcpy(start + leading, &middleWord, sizeof middleWord);
    }
    const std::uint64_t lastWord = eightDigitWord(value % 100000000U);
    std::memcpy(start + count - 8, &lastWord, sizeof lastWord);
    out.advance(static_cast<std::size_t>(count));
    return out;
  }
  int left = count;
  // In 32 bits: WebAssembly divides those by a constant with a
  // multiplication, but 64 bits only with a division.
  auto rest = static_cast<std::uint32_t>(value % 100000000);
  while (left >= 2) {
    left -= 2;
    const std::size_t pair = 2 * static_cast<std::size_t>(rest % 100);
    start[left] = kDigitPairs[pair];
    start[left + 1] = kDigitPairs[pair + 1];
    rest /= 100;
  }
  if (left == 1) start[0] = static_cast<char>('0' + rest % 10);
  out.advance(static_cast<std::size_t>(count));
  return out;
}

// writeDigits with a point after the first `before` (1 to count - 1) of them.
inline TextWriter writeDigitsWithPoint(TextWriter out, std::uint64_t value, int count, int before) {
  // The digits one place on, then the first `before` of them moved back.
  char* const start = out.reserve(static_cast<std::size_t>(count) + 1);
  static_cast<void>(
      writeDigits(TextWriter(start + 1, static_cast<std::size_t>(count)), value, count));
  for (int index = 0; index < before; ++index) start[index] = start[index + 1];
  start[before] = '.';
  out.advance(static_cast<std::size_t>(count) + 1);
  return out;
}

// A whole number's digits. Needs room for kLongestWhole characters.
inline constexpr std::size_t kLongestWhole = 20;
TextWriter writeWhole(TextWriter out, std::uint64_t value);

// A text in a word with a point put in before its character `place` (0 to
// 7); what is pushed past the word's end is lost.
inline std::uint64_t withPointInWord(std::uint64_t text, int place) {
  const auto shift = static_cast<unsigned>(8 * place);
  const std::uint64_t head = text & ((std::uint64_t{1} << shift) - 1);
  return head | std::uint64_t{'.'} << shift | (text >> shift << 8) << shift;
}

// writeDigits and writeDigitsWithPoint for at most eight characters in all,
// stored as one word: they need eight bytes of room whatever the count.
inline TextWriter writeShortDigits(TextWriter out, std::uint64_t value, int count) {
  out.putWordText(eightDigitWord(value) >> (8 * (8 - count)), static_cast<std::size_t>(count));
  return out;
}
inline TextWriter writeShortDigitsWithPoint(TextWriter out, std::uint64_t value, int count,
                                            int before) {
  out.putWordText(withPointInWord(eightDigitWord(value) >> (8 * (8 - count)), before),
                  static_cast<std::size_t>(count) + 1);
  return out;
}

// The shortest decimal that reads back as `value`, as std::to_chars writes
// it without a format: fixed form ("0.1", "6.3", "1833", "0.001") or
// exponent form ("1e+10", "2.5e-05"), whichever is shorter, fixed on a tie;
// of the decimals of that many digits the nearest to the value. A whole
// number in fixed form has no point and all its exact digits ("123456792").
// Infinities and NaNs are "inf" and "nan", a negative value or zero has its
// "-". A single and a double give different texts for the same number:
// 0.1f widened to a double is 0.100000001490116.
inline constexpr std::size_t kLongestShortestSingle = 15;  // "-1.17549435e-38"
inline constexpr std::size_t kLongestShortestDouble = 24;  // "-2.2250738585072014e-308"
TextWriter writeShortestDecimal(TextWriter out, float value);
TextWriter writeShortestDecimal(TextWriter out, double value);
void appendShortestDecimal(std::string& text, float value);
void appendShortestDecimal(std::string& text, double value);
std::string shortestDecimal(float value);
std::string shortestDecimal(double value);

// The shortest decimal of a double as a build whose library lacks
// std::to_chars for doubles writes it: from the C library's printf and strtod,
// slow but the same text.
TextWriter writeShortestDecimalByPrintf(TextWriter out, double value);

// `places` digits after the point (none, and no point, for 0): value ×
// 10^places rounded to a double and then to the nearest whole number, ties
// to even, with a "-" unless that is zero ("-0.004" with two places is
// "0.00"). That form holds places from 0 to kMostFixedPlaces and values
// below 10^12 whose figure stays below 2^52 (fitsFixedForm); any other
// value is written as its shortest decimal (1e+20 for 1e20).
inline constexpr int kMostFixedPlaces = 19;
inline constexpr std::size_t kLongestFixed = kLongestShortestDouble;
bool fitsFixedForm(double value, int places);
TextWriter writeFixed(TextWriter out, double value, int places);
// A figure given in units of its last place: `units` / 10^places written
// with `places` (1 to kMostFixedPlaces) digits after the point and at least
// one before it ("0.05" from 5 with two places). Needs kLongestUnitsWithPoint
// bytes of room: twenty digits at most, and the point.
inline constexpr std::size_t kLongestUnitsWithPoint = kLongestWhole + 1;
TextWriter writeUnitsWithPoint(TextWriter out, std::uint64_t units, int places);
void appendFixed(std::string& text, double value, int places);

}  // namespace dalmoret
