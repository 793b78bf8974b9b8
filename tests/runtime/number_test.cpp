// SPDX-License-Identifier: MIT
#include "runtime/number.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ios>
#include <limits>
#include <random>
#include <string>

#include "runtime/run_error.hpp"
#include "support/number_text_reference.hpp"
#include "support/run_error_of.hpp"

namespace dalmoret {
namespace {

using support::runErrorOf;

TEST(StoreSingle, RoundsToNearestSingleTiesToEven) {
  EXPECT_EQ(storeSingle(Extended{12} / 10), 1.2000000476837158f);
  // 1 + 2^-24 lies halfway between 1 and the next single: the even one wins.
  EXPECT_EQ(storeSingle(1 + std::ldexp(Extended{1}, -24)), 1.0f);
  EXPECT_EQ(storeSingle(1 + 3 * std::ldexp(Extended{1}, -24)), 1 + std::ldexp(1.0f, -22));
  // Tiny values become subnormal or zero without complaint.
  EXPECT_EQ(storeSingle(std::ldexp(Extended{1}, -140)), std::ldexp(1.0f, -140));
  EXPECT_EQ(storeSingle(std::ldexp(Extended{1}, -200)), 0.0f);
}

TEST(StoreSingle, TooLargeForSingleIsError6) {
  const Extended largest = FLT_MAX;
  const Extended halfStep = std::ldexp(Extended{1}, 103);
  EXPECT_EQ(storeSingle(largest), FLT_MAX);
  EXPECT_EQ(storeSingle(-largest), -FLT_MAX);
  // Just below the halfway point to the next power of two still rounds down.
  EXPECT_EQ(storeSingle(largest + halfStep - std::ldexp(Extended{1}, 80)), FLT_MAX);
  EXPECT_EQ(runErrorOf([&] { storeSingle(largest + halfStep); }), 6);
  EXPECT_EQ(runErrorOf([] { storeSingle(-3.5e38L); }), 6);
  EXPECT_EQ(runErrorOf([] { storeSingle(std::numeric_limits<Extended>::infinity()); }), 6);
  EXPECT_EQ(runErrorOf([] { storeSingle(std::numeric_limits<Extended>::quiet_NaN()); }), 6);
}

TEST(Divide, ZeroDivisorErrors) {
  EXPECT_EQ(divide(11000, 6), Extended{11000} / 6);
  EXPECT_EQ(runErrorOf([] { divide(1, 0); }), 11);
  EXPECT_EQ(runErrorOf([] { divide(-220, 0); }), 11);
  EXPECT_EQ(runErrorOf([] { divide(0, 0); }), 6);
  EXPECT_EQ(runErrorOf([] { divide(0, -0.0L); }), 6);
}

TEST(SquareRoot, NegativeIsError6) {
  EXPECT_EQ(squareRoot(49), 7);
  EXPECT_EQ(squareRoot(0), 0);
  EXPECT_EQ(runErrorOf([] { squareRoot(-1); }), 6);
  EXPECT_EQ(runErrorOf([] { squareRoot(-1e-30L); }), 6);
}

// The recording forms: the error the raising form raises, the value stored
// only while nothing has failed, and the first error kept.
TEST(RecordedErrors, AreTheRaisedOnesAndTheFirstStays) {
  const Extended infinity = std::numeric_limits<Extended>::infinity();
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  struct Case {
    const char* label;
    std::function<void(RunStatus&)> operation;
    int raised;  // by the raising form of the same operation
  };
  const Case cases[] = {
      {"7 / 2", [](RunStatus& s) { divide(7, 2, s); }, runErrorOf([] { divide(7, 2); })},
      {"1 / 0", [](RunStatus& s) { divide(1, 0, s); }, runErrorOf([] { divide(1, 0); })},
      {"0 / -0", [](RunStatus& s) { divide(0, -0.0L, s); }, runErrorOf([] { divide(0, -0.0L); })},
      {"NaN / 0", [&](RunStatus& s) { divide(nan, 0, s); }, runErrorOf([&] { divide(nan, 0); })},
      {"root of -1", [](RunStatus& s) { squareRoot(-1, s); }, runErrorOf([] { squareRoot(-1); })},
      {"root of NaN", [&](RunStatus& s) { squareRoot(nan, s); },
       runErrorOf([&] { squareRoot(nan); })},
      {"root of 0", [](RunStatus& s) { squareRoot(0, s); }, runErrorOf([] { squareRoot(0); })},
      {"store 3.5e38",
       [](RunStatus& s) {
         float f = 0;
         storeSingle(f, 3.5e38L, s);
       },
       runErrorOf([] { storeSingle(3.5e38L); })},
      {"store infinity",
       [&](RunStatus& s) {
         float f = 0;
         storeSingle(f, infinity, s);
       },
       runErrorOf([&] { storeSingle(infinity); })},
      {"store NaN",
       [&](RunStatus& s) {
         float f = 0;
         storeSingle(f, nan, s);
       },
       runErrorOf([&] { storeSingle(nan); })},
  };
  for (const Case& c : cases) {
    RunStatus fresh;
    c.operation(fresh);
    EXPECT_EQ(c.raised, fresh.error) << c.label;
    RunStatus failed;
    failed.record(ErrorNumber::illegalCall);
    c.operation(failed);
    EXPECT_EQ(5, failed.error) << c.label;
  }
}

TEST(RecordedErrors, StoreWritesOnlyWhileNothingHasFailed) {
  RunStatus status;
  float field = 1;
  storeSingle(field, Extended{12} / 10, status);
  EXPECT_EQ(1.2000000476837158f, field);
  storeSingle(field, 3.5e38L, status);
  EXPECT_EQ(1.2000000476837158f, field);
  EXPECT_EQ(6, status.error);

  // After a failed division the step's store keeps the old value and the
  // division's error.
  RunStatus divided;
  float turns = 7;
  storeSingle(turns, floorToInt(divide(11000, 0, divided)), divided);
  EXPECT_EQ(7, turns);
  EXPECT_EQ(11, divided.error);
}

TEST(FloorToInt, RoundsDownTheUnroundedValue) {
  EXPECT_EQ(floorToInt(2.9999L), 2);
  EXPECT_EQ(floorToInt(-0.5L), -1);
  EXPECT_EQ(floorToInt(-0.1L), -1);
  EXPECT_EQ(floorToInt(divide(11000, 6)), 1833);
  EXPECT_EQ(floorToInt(1e20L), 1e20L);  // no range limit of its own
  // A quotient just below a whole number rounds down, although storing it
  // first would have reached the whole number.
  const Extended justBelow = 3 - std::ldexp(Extended{1}, -40);
  EXPECT_EQ(storeSingle(justBelow), 3.0f);
  EXPECT_EQ(floorToInt(justBelow), 2);
}

TEST(RoundToInt, NearestWithTiesToEvenInRange) {
  struct Case {
    Extended value;
    int expected;
  };
  const Case cases[] = {
      {0.5L, 0},           {1.5L, 2},        {2.5L, 2},    {18.5L, 18},
      {19.5L, 20},         {-2.5L, -2},      {-0.5L, 0},   {-1.5L, -2},
      {0.49L, 0},          {2.51L, 3},       {-2.51L, -3}, {32767.4L, 32767},
      {-32768.5L, -32768}, {-32768, -32768}, {7, 7},       {21 - divide(5, 2), 18},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(roundToInt(c.value), c.expected) << static_cast<double>(c.value);
  }
}

TEST(RoundToInt, OutOfRangeIsError6) {
  const Extended values[] = {32767.5L,
                             32768,
                             -32768.51L,
                             -32769,
                             1e10L,
                             -1e30L,
                             std::numeric_limits<Extended>::infinity(),
                             std::numeric_limits<Extended>::quiet_NaN()};
  for (const Extended value : values) {
    EXPECT_EQ(runErrorOf([&] { roundToInt(value); }), 6) << static_cast<double>(value);
  }
}

TEST(NumberText, FixedAndExponentForms) {
  struct Case {
    float value;
    const char* expected;
  };
  const Case cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {2.0f, " 2"},
      {220.0f, " 220"},
      {1833.0f, " 1833"},
      {11000.0f, " 11000"},
      {0.25f, " .25"},
      {0.04f, " .04"},
      {0.1f, " .1"},
      {1.2f, " 1.2"},
      {12.5f, " 12.5"},
      {1234.567f, " 1234.567"},
      {4157.57763671875f, " 4157.578"},
      {0.566138505935669f, " .5661385"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {0.5f, " .5"},
      {-0.5f, "-.5"},
      {-12.25f, "-12.25"},
      {1234567.5f, " 1234568"},
      {-1234567.5f, "-1234568"},
      {9999999.0f, " 9999999"},
      {9000000.0f, " 9000000"},
      {10000000.0f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {-12345678.0f, "-1.234568E+07"},
      {99980000.0f, " 9.998E+07"},
      {0.1234567f, " .1234567"},
      {0.01234567f, " 1.234567E-02"},
      {0.0000001f, " .0000001"},
      {0.00000015f, " 1.5E-07"},
      {0.00001f, " .00001"},  // seven nines and a 7 carry to 1E-05
      {0.00123456f, " 1.23456E-03"},
      {-0.00000012345678f, "-1.234568E-07"},
      {3.4e38f, " 3.4E+38"},
      {FLT_MAX, " 3.402823E+38"},
      {std::ldexp(1.0f, -149), " 1.401298E-45"},  // smallest subnormal
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numberText(c.value), c.expected) << static_cast<double>(c.value);
  }
}

// Every whole number up to a million, then a stride that meets every last
// digit and every count of trailing zeros, and the top of the fixed range.
TEST(NumberText, WholeNumbersBelowTenMillionAreFixed) {
  for (int whole = 0; whole <= 9999999; whole += whole < 1000000 || whole > 9999900 ? 1 : 7) {
    const Text text = numberText(static_cast<float>(whole));
    if (text != " " + std::to_string(whole)) {
      FAIL() << whole << " gives \"" << text << "\"";
    }
  }
}

// Across the whole single range: the text has 2 to 13 characters and reads
// back to the value within half a unit of its seventh digit.
TEST(NumberText, ReadsBackCloseToTheValue) {
  for (int power = -149; power <= 127; ++power) {
    for (const float mantissa : {1.0f, 1.1f, 1.25f, 1.5f, 1.7777777f, 1.9999999f}) {
      for (const float sign : {1.0f, -1.0f}) {
        const float value = sign * std::ldexp(mantissa, power);
        if (!std::isfinite(value) || value == 0) {
          continue;
        }
        const Text text = numberText(value);
        ASSERT_GE(text.size(), 2u);
        ASSERT_LE(text.size(), 13u) << text;
        const double back = std::strtod(text.c_str(), nullptr);
        EXPECT_NEAR(back / static_cast<double>(value), 1.0, 5.1e-7)
            << static_cast<double>(value) << " gives " << text;
      }
    }
  }
}

// The fast numberText against the plain reference, which prints sixteen
// digits with the C library and rounds them as text.
class NumberTextAgainstReference : public ::testing::Test {
 protected:
  void check(float value) {
    const Text reference = numberTextReference(value);
    const Text text = numberText(value);
    if (text != reference && ++mismatches <= 10) {
      ADD_FAILURE() << std::hexfloat << value << std::defaultfloat << " (" << value << ") gives \""
                    << text << "\", reference \"" << reference << "\"";
    }
  }

  // value and its neighbours, `steps` singles either way, both signs.
  void checkAround(float value, int steps = 3) {
    float below = value;
    float above = value;
    for (int step = 0; step <= steps; ++step) {
      for (const float near : {below, above}) {
        if (std::isfinite(near)) {
          check(near);
          check(-near);
        }
      }
      below = std::nextafter(below, 0.0f);
      above = std::nextafter(above, std::numeric_limits<float>::infinity());
    }
  }

  int mismatches = 0;
};

TEST_F(NumberTextAgainstReference, LargeSampleOfAllSingles) {
  // A prime stride over the bit patterns meets every exponent and a spread
  // of significands; every tenth one is also checked negative.
  constexpr std::uint32_t kStride = 2039;
  constexpr std::uint32_t kFirstNonFinite = 0x7f800000;
  int count = 0;
  for (std::uint32_t bits = 0; bits < kFirstNonFinite; bits += kStride) {
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);  // as std::bit_cast, which not every library has
    check(value);
    if (++count % 10 == 0) check(-value);
  }
}

TEST_F(NumberTextAgainstReference, BoundaryCases) {
  auto single = [](const std::string& decimal) { return std::strtof(decimal.c_str(), nullptr); };
  checkAround(std::numeric_limits<float>::denorm_min());
  checkAround(std::numeric_limits<float>::min());
  checkAround(std::numeric_limits<float>::max());
  for (int power = -45; power <= 38; ++power) {
    const std::string exponent = "e" + std::to_string(power);
    // Powers of ten, and seven nines with an 8th digit of 5 and of 4, which
    // round up to the next power of ten or stay below it.
    checkAround(single("1" + exponent));
    checkAround(single("9.9999995" + exponent));
    checkAround(single("9.99999949999999" + exponent));
    // Halves of the 8th digit with carries of every length, and a half
    // followed by a tail that the 16th digit may round away.
    for (const char* digits : {"1.2345675", "1.0000005", "9.9999985", "5.0000015", "3.2767995",
                               "4.1575775", "1.00000049999999", "7.89012349999999"}) {
      checkAround(single(digits + exponent));
    }
  }
  checkAround(9999999.5f, 8);
  checkAround(1234567.5f, 8);
  // Singles whose 8th digit is exactly a half: c * 2^-j = c * 5^j * 10^-j
  // with eight digits, and the whole numbers of eight digits ending in 5.
  for (int j = 1; j <= 11; ++j) {
    const auto fivePower = static_cast<long long>(std::pow(5.0, j));
    const long long first = (10'000'000 + fivePower - 1) / fivePower | 1;  // odd
    const long long last = 99'999'999 / fivePower;
    const long long stride = std::max(2LL, (last - first) / 40 / 2 * 2);  // even: stays odd
    for (long long c = first; c <= last && c < (1 << 24); c += stride) {
      checkAround(std::ldexp(static_cast<float>(c), -j), 1);
    }
  }
  for (int whole = 10000005; whole <= 16777215; whole += 1230) {
    checkAround(static_cast<float>(whole), 1);
  }
  checkAround(16777215.0f, 1);
}

TEST(NumberText, InfinityOrNaNIsError6) {
  EXPECT_EQ(runErrorOf([] { numberText(std::numeric_limits<float>::infinity()); }), 6);
  EXPECT_EQ(runErrorOf([] { numberText(std::numeric_limits<float>::quiet_NaN()); }), 6);
}

TEST(TextValue, ReadsNumbersAsTheProgramWritesAndTypesThem) {
  struct Case {
    Text text;
    float expected;  // after the caller's store
  };
  const Case cases[] = {
      {"", 0.0f},
      {"0", 0.0f},
      {"0220", 220.0f},
      {"9999", 9999.0f},
      {" 1234.5", 1234.5f},
      {" .12345", 0.12345000356435776f},
      {" 4157.5", 4157.5f},
      {" 4157.578", 4157.578125f},
      {"-.5", -0.5f},
      {" 1.2345", 1.2345f},
      {" 1.2345E+", 1.2345f},
      {" 1.2345E", 1.2345f},
      {" 1.2E+0", 1.2f},
      {"12ab", 12.0f},
      {"1.2.3", 1.2f},
      {"1 2", 12.0f},
      {"\t1\r\n2 . 5", 12.5f},
      {"+7", 7.0f},
      {" 1E+07", 1e7f},
      {" 1.5E-07", 1.5e-7f},
      {"1e3", 1000.0f},
      {"1d3", 1000.0f},
      {"2D-2", 0.02f},
      {"-1.234568E+07", -12345680.0f},
      {"1E-400", 0.0f},
      {"abc", 0.0f},
      {".", 0.0f},
      {"-", 0.0f},
      {"E5", 0.0f},
      {"12%", 12.0f},
      {Text{'3', '\0', '4'}, 3.0f},  // code 0 ends the number
      // Digits past the 18th significant one only shift the power of ten.
      {"1234567890123456789999", 1.234567890123456789e21f},
      {"0.000123456789012345678999", 0.000123456789012345678f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(storeSingle(textValue(c.text)), c.expected) << '"' << c.text << '"';
  }
}

TEST(TextValue, RoundsToDoubleBeforeTheStore) {
  // The result is a double, not the extended value nearest the decimal.
  EXPECT_EQ(textValue("0.1"), static_cast<Extended>(0.1));
  EXPECT_EQ(textValue("123456789012345678"), static_cast<Extended>(123456789012345678.0));
  // This decimal lies just above the midpoint of two doubles, but close
  // enough to it that the 64-bit-significand conversion lands on the
  // midpoint, which then rounds to the even double, the upper one here.
  EXPECT_EQ(textValue("8192.00000000001728"), static_cast<Extended>(0x1.000000000000ap+13));
  EXPECT_EQ(std::strtod("8192.00000000001728", nullptr), 0x1.0000000000009p+13);
  // Digits past the 18th are dropped: this reads as the midpoint 2^53 + 1
  // exactly, and the tie goes to the even 2^53.
  EXPECT_EQ(textValue("9007199254740993.0001"), static_cast<Extended>(0x1p53));
  // Where long double is wider than 64 bits, powers of ten from -18 to 19
  // are scaled in whole numbers and the others by the library: both ends of
  // that range and beyond, with 17 and 18 digits.
  for (const char* text :
       {"0.123456789012345678", "1234567890123456.78E-34", "1E-18", "1E-19", "987654321098765432E2",
        "98765432109876543E3", "1E19", "1E20", "0.000000000000000000999999999999999999"}) {
    EXPECT_EQ(textValue(text), static_cast<Extended>(std::strtod(text, nullptr))) << text;
  }
}

// The library's reading of a decimal, rounded to a 64-bit significand and
// then to double, as textValue must read it.
double libraryReading(const std::string& text) {
  long double value = std::strtold(text.c_str(), nullptr);
  if constexpr (std::numeric_limits<long double>::digits > 64) {
    int exponent = 0;
    const long double fraction = std::frexp(value, &exponent);
    value = std::ldexp(std::nearbyint(std::ldexp(fraction, 64)), exponent - 64);
  }
  return static_cast<double>(value);
}

TEST(TextValue, AgreesWithTheLibraryOnDecimalsOfEveryLengthAndScale) {
  // One to eighteen digits from 10^-22 to 10^22: whole numbers below and
  // above 2^64, divisions by small and large powers of five, and the
  // library's own range.
  std::mt19937_64 random(20270102);
  for (int sample = 0; sample < 20000; ++sample) {
    const int digitCount = 1 + static_cast<int>(random() % 18);
    std::string text(1, static_cast<char>('1' + random() % 9));
    for (int digit = 1; digit < digitCount; ++digit) {
      text += static_cast<char>('0' + random() % 10);
    }
    const int power = static_cast<int>(random() % 45) - 22;
    text += "E" + std::to_string(power);
    EXPECT_EQ(libraryReading(text), textValue(text)) << text;
  }
  // Quotients that look like a tie at the 64th bit, with a remainder below
  // it that makes them round up: there the double differs.
  for (const char* text : {"0.054140961009", "75307.4967937323454", "0.0003422268939"}) {
    EXPECT_EQ(libraryReading(text), textValue(text)) << text;
  }
}

TEST(TextValue, BeyondTheDoubleRangeIsError6) {
  for (const char* text : {"1E309", "-2E308", "1E400", "1E99999999999999"}) {
    EXPECT_EQ(runErrorOf([&] { textValue(text); }), 6) << text;
  }
  EXPECT_EQ(textValue("1.7E308"), 1.7e308);
}

}  // namespace
}  // namespace dalmoret
