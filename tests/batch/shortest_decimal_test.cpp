// SPDX-License-Identifier: MIT
#include "batch/shortest_decimal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace dalmoret {
namespace {

std::string toCharsText(float value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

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

// The fast way writes at most kLongestShortestDecimal characters, and
// nothing past its text.
TEST(ShortestDecimal, FastWayStaysWithinItsRoom) {
  std::size_t longest = 0;
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 999983) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    char text[kLongestShortestDecimal + 1];
    std::memset(text, '#', sizeof text);
    const std::size_t length = writeShortestDecimal(value, text);
    ASSERT_LE(length, kLongestShortestDecimal) << bits;
    ASSERT_EQ(std::string(sizeof text - length, '#'),
              std::string(text + length, sizeof text - length))
        << bits;
    longest = std::max(longest, length);
  }
  EXPECT_EQ(longest, kLongestShortestDecimal);
}

}  // namespace
}  // namespace dalmoret
