// SPDX-License-Identifier: MIT
#include "runtime/number_scanner.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/run_error.hpp"

namespace dalmoret {
namespace {

// A stored single as its bits (so -0 and 0 differ), or the run-time error
// that reading raised, as a negative number.
std::int64_t outcomeOf(float (*read)(const Text&), const Text& text) {
  try {
    return std::bit_cast<std::uint32_t>(read(text));
  } catch (const RunError& error) {
    return -error.number;
  }
}

float wholeText(const Text& text) { return storeSingle(textValue(text)); }

float scanned(const Text& text) {
  NumberTextScanner scanner;
  for (const char character : text) scanner.take(character);
  return scanner.storedValue();
}

void expectSameAsWholeText(const Text& text) {
  EXPECT_EQ(outcomeOf(scanned, text), outcomeOf(wholeText, text)) << ::testing::PrintToString(text);
}

// `value` written with `digits` significant digits, as printf rounds them.
Text decimal(long double value, int digits) {
  char text[128];
  std::snprintf(text, sizeof text, "%.*Le", digits - 1, value);
  return text;
}

// Where a text ends up being read as a point halfway between two singles,
// or just beside one, the three roundings of textValue (to 64 bits, to double,
// to single) can differ from one rounding; so can the edge of the single
// range. These are the texts to read exactly as the whole text reads.
TEST(NumberTextScanner, ReadsHalfwayAndRangeEdgesAsTheWholeText) {
  const float kMax = std::numeric_limits<float>::max();
  const std::vector<float> singles{1,
                                   1.5f,
                                   3,
                                   0.1f,
                                   123.456f,
                                   1000,
                                   16777216,
                                   8388607,
                                   kMax,
                                   std::nextafter(kMax, 0.0f),
                                   0x1p100f,
                                   0x1p-100f,
                                   std::numeric_limits<float>::min(),
                                   0x1p-130f,
                                   std::numeric_limits<float>::denorm_min()};
  for (const float single : singles) {
    const long double above = std::nextafter(single, std::numeric_limits<float>::infinity());
    const long double below = std::nextafter(single, 0.0f);
    for (const long double halfway :
         {(single + above) / 2, (single + below) / 2, static_cast<long double>(single)}) {
      if (!std::isfinite(halfway)) continue;  // above the largest single
      for (const int digits : {9, 16, 17, 18, 19, 20, 25, 40, 60}) {
        for (const char* sign : {"", "-"}) {
          expectSameAsWholeText(sign + decimal(halfway, digits));
          // A last digit that moves the text a hair off the point.
          for (const char* tail : {"1", "9", "00000001", "99999999"}) {
            Text text = decimal(halfway, digits);
            text.insert(text.find('e'), tail);
            expectSameAsWholeText(sign + text);
          }
        }
      }
    }
  }
  // Just above a halfway point, but read by textValue as the point itself.
  expectSameAsWholeText("1.00000005960464478");
  EXPECT_EQ(scanned("1.00000005960464478"), 1.0f);
  // The edge of the single range, 2^128 * (1 - 2^-25), and the double range.
  for (const char* text :
       {"3.40282356779733661637539395458142568448e38", "3.4028235677973366163e38",
        "3.4028235677973366e38", "3.4028235e38", "1.7976931348623157e308", "1.8e308", "4.9e-324",
        "1e-400", "-1e-400", "7.00649232162408535e-46", "7.006492321624085e-46"}) {
    expectSameAsWholeText(text);
  }
}

// Texts of every shape: digits and points, exponents of every size, blanks
// and line breaks anywhere, signs, letters and the ends a number can have.
TEST(NumberTextScanner, ReadsRandomTextsAsTheWholeText) {
  std::mt19937 random(20240611);
  const std::string pieces[] = {
      "0", "1",  "5",  "9",           "7",    "3",   "00000", "99999", "12345678", ".", "E",
      "e", "D",  "d",  "+",           "-",    " ",   "\t",    "\n",    "\r",       "x", "\0",
      ",", "E-", "E+", "e9999999999", "E-45", "E38", "E39",   "E308",  "E-324"};
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
  for (int count = 0; count < 200000; ++count) {
    Text text;
    const int length = std::uniform_int_distribution<int>(0, 12)(random);
    for (int part = 0; part < length; ++part) {
      // "\0" makes an empty string in the table: it stands for a NUL.
      const std::string& chosen = pieces[piece(random)];
      text += chosen.empty() ? Text(1, '\0') : chosen;
    }
    expectSameAsWholeText(text);
    if (::testing::Test::HasFailure()) break;
  }
  // Random singles and the points halfway to their neighbours, in many forms.
  for (int count = 0; count < 100000; ++count) {
    const auto bits = static_cast<std::uint32_t>(random() % 0x7f800000u);
    const float single = std::bit_cast<float>(bits);
    const long double halfway = (single + static_cast<long double>(std::nextafter(
                                              single, std::numeric_limits<float>::infinity()))) /
                                2;
    const int digits = std::uniform_int_distribution<int>(6, 30)(random);
    expectSameAsWholeText(decimal(count % 2 == 0 ? halfway : single, digits));
    if (::testing::Test::HasFailure()) break;
  }
}

// Texts of 18 digits that lie just beside a point halfway between two
// doubles which are themselves beside a point halfway between two singles:
// the 64-bit rounding lands on the double halfway point, whose tie then
// decides the single. Read straight to double, such a text gives the other
// single. The search finds dozens of them in the lower binades.
TEST(NumberTextScanner, ReadsDoubleRoundingTrapsAsTheWholeText) {
  int traps = 0;
  for (std::uint32_t exponent = 1; exponent < 255; ++exponent) {
    for (std::uint32_t mantissa = 0; mantissa < 300; ++mantissa) {
      const float single = std::bit_cast<float>(exponent << 23 | mantissa);
      const float next = std::nextafter(single, std::numeric_limits<float>::infinity());
      if (!std::isfinite(next)) continue;
      const long double halfway = (static_cast<long double>(single) + next) / 2;
      const auto halfwayDouble = static_cast<double>(halfway);
      const long double doubleUnit =
          std::nextafter(halfwayDouble, std::numeric_limits<double>::infinity()) - halfwayDouble;
      for (const long double beside : {halfway - doubleUnit / 2, halfway + doubleUnit / 2}) {
        const Text text = decimal(beside, 18);
        if (static_cast<float>(std::strtod(text.c_str(), nullptr)) == wholeText(text)) continue;
        ++traps;
        expectSameAsWholeText(text);
      }
    }
  }
  EXPECT_GE(traps, 20);
}

// However long a number text grows, the value stays the whole text's.
TEST(NumberTextScanner, ReadsVeryLongTextsAsTheWholeText) {
  const std::vector<Text> texts{
      "1" + Text(1 << 20, '0'),                         // beyond the range
      "." + Text(1 << 20, '0') + "15E1048578",          // back into it
      Text(1 << 20, '0') + "2.5" + Text(1 << 20, '7'),  // digits past the 18th
      "1E" + Text(1 << 20, '9'),                        // an exponent past any range
      "-." + Text(1 << 20, '0') + "1E+00000000001048577",
  };
  for (const Text& text : texts) expectSameAsWholeText(text);
  EXPECT_EQ(scanned("." + Text(1 << 20, '0') + "15E1048578"), 15.0f);
}

}  // namespace
}  // namespace dalmoret
