/*
 * Checks shortestDecimalWritten first against fixed texts and then against std::to_chars over a
 * wide spread of floats. The first test pins the written forms, such as the sign of negative zero
 * and the switch to an exponent. The second sends its values through one lambda that counts
 * differences from toCharsText, so a systematic error ends in a total after ten detailed reports.
 */
#include "app/shortest_decimal.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace dalmoret {
namespace {

std::string toCharsText(float value) {
  char text[64];
  // Without a format argument to_chars picks the shortest text that reads back as the same float.
  // It writes no terminating zero, so the end comes from result.ptr.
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
  // A tie goes to the plain form: 0.001 and 1e-03 both take five characters, while 0.0001 takes
  // six against five for 1e-04.
  EXPECT_EQ(shortestDecimalWritten(0.001f), "0.001");
  EXPECT_EQ(shortestDecimalWritten(0.0001f), "1e-04");
  EXPECT_EQ(shortestDecimalWritten(-2.5e-5f), "-2.5e-05");
  EXPECT_EQ(shortestDecimalWritten(std::numeric_limits<float>::denorm_min()), "1e-45");
  EXPECT_EQ(shortestDecimalWritten(std::numeric_limits<float>::max()), "3.4028235e+38");
}

// The standard library's shortest form is the reference: singles spread over
// every exponent, every power of two (where the gaps below and above differ)
// with its neighbours, and the whole numbers the program's designs show.
TEST(ShortestDecimal, AgreesWithToChars) {
  int mismatches = 0;
  auto check = [&](float value) {
    if (!std::isfinite(value)) return;
    const std::string expected = toCharsText(value);
    const std::string actual = shortestDecimalWritten(value);
    if (actual != expected && ++mismatches <= 10) {
      ADD_FAILURE() << "bits " << std::bit_cast<std::uint32_t>(value) << ": " << actual
                    << " instead of " << expected;
    }
  };
  // Bits below 2^31 keep the sign clear, and the step gives about 511 samples for each exponent.
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 31); bits += 16411) {
    check(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
  }
  for (int power = -149; power <= 127; ++power) {
    const float value = std::ldexp(1.0f, power);
    check(value);
    check(std::nextafter(value, 0.0f));
    check(std::nextafter(value, std::numeric_limits<float>::infinity()));
  }
  for (int whole = 0; whole <= 100000; ++whole) check(static_cast<float>(whole));
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace dalmoret
