// SPDX-License-Identifier: MIT
#include "runtime/decimal_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "support/shortest_decimal_written.hpp"

// The standard library's shortest decimal is the reference where the
// library has it (the browser build's has not).
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define DALMORET_TESTS_HAVE_TO_CHARS 1
#else
#define DALMORET_TESTS_HAVE_TO_CHARS 0
#endif

namespace dalmoret {
namespace {

#if DALMORET_TESTS_HAVE_TO_CHARS
std::string toCharsText(float value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}
#endif

TEST(ShortestDecimal, WritesTheFormsOfTheExamples) {
  EXPECT_EQ(shortestDecimalWritten(0.0f), "0");
  EXPECT_EQ(shortestDecimalWritten(-0.0f), "-0");
  EXPECT_EQ(shortestDecimalWritten(0.5f), "0.5");
  EXPECT_EQ(shortestDecimalWritten(24.494898f), "24.494898");
  EXPECT_EQ(shortestDecimalWritten(1833.0f), "1833");
  EXPECT_EQ(shortestDecimalWritten(123456792.0f), "123456792");
  EXPECT_EQ(shortestDecimalWritten(1e10f), "1e+10");
  EXPECT_EQ(shortestDecimalWritten(0.001f), "0.001");
  EXPECT_EQ(shortestDecimalWritten(0.0001f), "1e-04");
  EXPECT_EQ(shortestDecimalWritten(-2.5e-5f), "-2.5e-05");
  EXPECT_EQ(shortestDecimalWritten(std::numeric_limits<float>::denorm_min()), "1e-45");
  EXPECT_EQ(shortestDecimalWritten(std::numeric_limits<float>::max()), "3.4028235e+38");
}

#if DALMORET_TESTS_HAVE_TO_CHARS
// The standard library's shortest form is the reference, for the fast way
// and the written-out one: singles spread over every exponent, every power
// of two (where the gaps below and above differ) and of ten with their
// neighbours, the whole numbers the program's designs show, and whole
// numbers from 2^24 on, which the fixed form writes with all their digits.
TEST(ShortestDecimal, AgreesWithToChars) {
  int mismatches = 0;
  auto check = [&](float value) {
    if (!std::isfinite(value)) return;
    const std::string expected = toCharsText(value);
    for (const std::string& actual : {shortestDecimal(value), shortestDecimalWritten(value)}) {
      if (actual != expected && ++mismatches <= 10) {
        ADD_FAILURE() << "bits " << std::bit_cast<std::uint32_t>(value) << ": " << actual
                      << " instead of " << expected;
      }
    }
  };
  auto checkAround = [&](float value) {
    check(value);
    check(-value);
    check(std::nextafter(value, 0.0f));
    check(std::nextafter(value, std::numeric_limits<float>::infinity()));
  };
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 31); bits += 16411) {
    check(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
  }
  for (int power = -149; power <= 127; ++power) checkAround(std::ldexp(1.0f, power));
  for (int power = -45; power <= 38; ++power) {
    checkAround(std::strtof(("1e" + std::to_string(power)).c_str(), nullptr));
  }
  for (int whole = 0; whole <= 100000; ++whole) check(static_cast<float>(whole));
  for (float whole = 16777216.0f; whole < 1e15f; whole = std::nextafter(whole * 1.37f, 0.0f)) {
    checkAround(whole);
  }
  checkAround(std::numeric_limits<float>::max());
  checkAround(std::numeric_limits<float>::min());
  checkAround(std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(mismatches, 0);
}
#endif

// The fast way writes at most kLongestShortestSingle characters, and
// nothing past that room (it may use all of it).
TEST(ShortestDecimal, FastWayStaysWithinItsRoom) {
  std::size_t longest = 0;
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 999983) {
    const auto pattern = static_cast<std::uint32_t>(bits);
    float value = 0;
    std::memcpy(&value, &pattern, sizeof value);  // as std::bit_cast, which not every library has
    char text[kLongestShortestSingle + 4];
    std::memset(text, '#', sizeof text);
    const TextWriter written =
        writeShortestDecimal(TextWriter(text, kLongestShortestSingle), value);
    const auto length = static_cast<std::size_t>(written.position() - text);
    ASSERT_LE(length, kLongestShortestSingle) << bits;
    ASSERT_EQ(std::string(text + kLongestShortestSingle, 4), "####") << bits;
    longest = std::max(longest, length);
  }
  EXPECT_EQ(longest, kLongestShortestSingle);
}

#if DALMORET_TESTS_HAVE_TO_CHARS
std::string toCharsText(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}
#endif

std::string writtenByPrintf(double value) {
  std::string text;
  appendWritten(text, kLongestShortestDouble,
                [&](TextWriter out) { return writeShortestDecimalByPrintf(out, value); });
  return text;
}

TEST(ShortestDecimalOfADouble, WritesTheFormsOfTheExamples) {
  const struct {
    double value;
    const char* text;
  } kCases[] = {
      {0.1, "0.1"},
      {6.3, "6.3"},
      {1833, "1833"},
      {-0.0, "-0"},
      {0.001, "0.001"},
      {0.0001, "1e-04"},
      {1e22, "1e+22"},
      {123456789012345680.0, "123456789012345680"},
      {18446744073709551616.0, "18446744073709551616"},
      {0x1p-1074, "5e-324"},
      {-2.2250738585072014e-308, "-2.2250738585072014e-308"},
      {static_cast<double>(0.1f), "0.10000000149011612"},
  };
  for (const auto& example : kCases) {
    EXPECT_EQ(shortestDecimal(example.value), example.text);
    EXPECT_EQ(writtenByPrintf(example.value), example.text);
  }
  EXPECT_EQ(kLongestShortestDouble, std::string_view("-2.2250738585072014e-308").size());
}

#if DALMORET_TESTS_HAVE_TO_CHARS
// Both ways against the standard library: random bit patterns (every
// exponent), short decimals and whole numbers, which most figures are, and
// the powers of two and ten with their neighbours.
TEST(ShortestDecimalOfADouble, AgreesWithToChars) {
  int mismatches = 0;
  auto check = [&](double value) {
    if (!std::isfinite(value)) return;
    const std::string expected = toCharsText(value);
    for (const std::string& actual : {shortestDecimal(value), writtenByPrintf(value)}) {
      if (actual != expected && ++mismatches <= 10) {
        ADD_FAILURE() << std::hexfloat << value << ": " << actual << " instead of " << expected;
      }
    }
  };
  auto checkAround = [&](double value) {
    for (const double near : {value, std::nextafter(value, 0.0), std::nextafter(value, 1e300)}) {
      check(near);
      check(-near);
    }
  };
  std::mt19937_64 random(20270104);
  for (int index = 0; index < 20000; ++index) {
    check(std::bit_cast<double>(random()));
    check(static_cast<double>(random() % 100000) / 1000);
    check(static_cast<double>(random() >> (random() % 64)));
    // Figures as a design computes them, from 1e-10 to 1e17 (past the fast
    // way's ends on both sides), and the same rounded to a few places.
    const double figure = std::pow(10.0, static_cast<double>(random() % 27000) / 1000 - 10);
    check(figure);
    check(std::round(figure * 1000) / 1000);
  }
  for (int power = -1074; power <= 1023; power += 7) checkAround(std::ldexp(1.0, power));
  for (int power = -323; power <= 308; ++power) {
    checkAround(std::strtod(("1e" + std::to_string(power)).c_str(), nullptr));
  }
  EXPECT_EQ(mismatches, 0);
}
#endif

TEST(FixedPlaces, WritesUnitsOfTheLastPlaceWithTheirPoint) {
  const struct {
    std::uint64_t units;
    int places;
    const char* text;
  } kCases[] = {
      {5, 2, "0.05"},
      {0, 1, "0.0"},
      {1234567, 1, "123456.7"},  // eight characters and more: past one word
      {123456789, 3, "123456.789"},
      {1, 19, "0.0000000000000000001"},
      {18446744073709551615U, 19, "1.8446744073709551615"},
  };
  for (const auto& example : kCases) {
    std::string text;
    appendWritten(text, kLongestUnitsWithPoint, [&](TextWriter out) {
      return writeUnitsWithPoint(out, example.units, example.places);
    });
    EXPECT_EQ(text, example.text) << example.units << ", " << example.places;
  }
}

TEST(FixedPlaces, WritesThePlacesAsked) {
  const struct {
    double value;
    int places;
    const char* text;
  } kCases[] = {
      {2.5, 0, "2"},  // the figure rounds to even
      {3.5, 0, "4"},
      {1234567890.4, 0, "1234567890"},
      {0.05, 2, "0.05"},
      {-0.004, 2, "0.00"},  // no sign on a zero figure
      {-1.25, 1, "-1.2"},
      {6.3, 3, "6.300"},
      {1234.5678, 1, "1234.6"},
      {123456.789, 2, "123456.79"},  // eight characters and more: digit by digit
      {999999999999.0, 3, "999999999999.000"},
      {1e-19, 19, "0.0000000000000000001"},
      {1e12, 0, "1e+12"},  // past the form: the shortest decimal
      {1e20, 2, "1e+20"},
      {1.5, 20, "1.5"},
      {1.5, -1, "1.5"},
  };
  for (const auto& example : kCases) {
    std::string text = "=";
    appendFixed(text, example.value, example.places);
    EXPECT_EQ(text, std::string("=") + example.text) << example.value << ", " << example.places;
  }
  EXPECT_TRUE(fitsFixedForm(999999999999.0, 3));
  EXPECT_FALSE(fitsFixedForm(1e12, 0));
  EXPECT_FALSE(fitsFixedForm(1e6, 11));  // 10^17: past 2^52
  EXPECT_FALSE(fitsFixedForm(std::numeric_limits<double>::quiet_NaN(), 1));
}

TEST(Digits, WritesCountsAndWholeNumbers) {
  for (const std::uint64_t value :
       {std::uint64_t{0}, std::uint64_t{7}, std::uint64_t{99999999}, std::uint64_t{100000000},
        std::uint64_t{18446744073709551615U}}) {
    std::string text;
    appendWritten(text, kLongestWhole, [&](TextWriter out) { return writeWhole(out, value); });
    EXPECT_EQ(text, std::to_string(value));
    EXPECT_EQ(decimalDigitCount(value), static_cast<int>(text.size()));
  }
  std::string padded;
  appendWritten(padded, 12, [](TextWriter out) {
    out = writeDigits(out, 42, 5);
    return writeDigitsWithPoint(out, 31416, 5, 1);
  });
  EXPECT_EQ(padded, "000423.1416");
}

// A writer that reserves more than its room is left stops the program in the
// builds that check.
TEST(TextWriterDeathTest, StopsWherePastItsRoom) {
#if defined(DALMORET_CHECK_TEXT_ROOM)
  char room[4];
  TextWriter out(room, sizeof room);
  out.put("abc");
  EXPECT_DEATH(out.put("de"), "needs 2 bytes and has 1 left");
  EXPECT_DEATH(static_cast<void>(writeShortestDecimal(TextWriter(room, sizeof room), 0.5)),
               "needs 24 bytes");
#else
  GTEST_SKIP() << "this build does not check the rooms of its text writers";
#endif
}

}  // namespace
}  // namespace dalmoret
