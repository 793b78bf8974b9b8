// SPDX-License-Identifier: MIT
#include "runtime/number.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "runtime/decimal_scaling.hpp"
#include "runtime/number_scanner.hpp"
#include "runtime/run_error.hpp"

namespace dalmoret {

namespace {

// The same bound for doubles: 2^1023 * (2 - 2^-53).
constexpr long double kDoubleOverflowBound = 0x1.fffffffffffff8p+1023L;

// A number text shows at most this many significant digits.
constexpr int kShownDigits = 7;

// 10^0 to 10^27 are exact in the 64-bit significand (5^27 < 2^63).
constexpr int kLargestExactPowerOfTen = 27;
constexpr std::array<long double, kLargestExactPowerOfTen + 1> kExactPowersOfTen = [] {
  std::array<long double, kLargestExactPowerOfTen + 1> powers{};
  long double power = 1;
  for (long double& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

// The seven digits of a number text before trailing zeros are dropped, and
// the power of ten of the first of them.
struct SevenDigits {
  std::uint32_t digits;  // 1000000 to 9999999
  int powerOfFirst;
};

// |value| written with 16 significant digits (rounded to nearest, ties to
// even), then cut to 7 with a half or more of the 8th rounding up. With
// t = |value| * 10^(15 - P), P the power of the first digit, the 16 digits
// are round(t); adding 5 * 10^8 and cutting nine digits gives the seven,
// which works out to floor((floor(2t) + 10^9 + 1) / (2 * 10^9)) exactly: the
// rounding at the 16th digit only moves the halfway point of the 8th down by
// half a unit of the 16th.
SevenDigits sevenDigits(float magnitude) {
  const std::uint32_t bits = bitsOfSingle(magnitude);
  const std::uint32_t biasedExponent = bits >> 23;
  std::uint32_t significand = bits & 0x7fffffu;
  int exponent = -149;  // subnormal: significand * 2^-149
  if (biasedExponent != 0) {
    significand |= 0x800000u;
    exponent = static_cast<int>(biasedExponent) - 150;
  }
  // magnitude lies in [2^leadingBit, 2^(leadingBit + 1)), so P is this
  // guess or one less. Scaling to 17 digits for the guess gives 16 digits
  // for P either way: 2t is the scaled value over ten, or the value itself.
  const int leadingBit = exponent + bitWidth(significand) - 1;
  int power = floorLog10OfPowerOfTwo(leadingBit + 1);
  constexpr std::uint64_t kTwiceSeventeenDigits = 20'000'000'000'000'000;  // 2 * 10^16
  std::uint64_t twice = scaleExactly(significand, exponent + 1, 16 - power).value;
  if (twice >= kTwiceSeventeenDigits) {
    twice /= 10;
  } else {
    --power;
  }
  auto digits = static_cast<std::uint32_t>((twice + 1'000'000'001) / 2'000'000'000);
  if (digits == 10'000'000) {  // seven nines carried
    digits = 1'000'000;
    ++power;
  }
  return {digits, power};
}

void raiseIfFailed(const RunStatus& status) {
  if (status.failed()) throw RunError{status.error};
}

}  // namespace

// The raising forms are the recording ones, raising what they recorded.
float storeSingle(Extended value) {
  RunStatus status;
  float stored = 0;
  storeSingle(stored, value, status);
  raiseIfFailed(status);
  return stored;
}

Extended divide(Extended dividend, Extended divisor) {
  RunStatus status;
  const Extended quotient = divide(dividend, divisor, status);
  raiseIfFailed(status);
  return quotient;
}

Extended squareRoot(Extended value) {
  RunStatus status;
  const Extended root = squareRoot(value, status);
  raiseIfFailed(status);
  return root;
}

Extended roundHalfToEven(Extended value) {
  // Worked out by hand so the result does not depend on the rounding mode.
  // value - whole is exact.
  Extended whole = std::floor(value);
  const Extended fraction = value - whole;
  if (fraction > Extended{0.5} ||
      (fraction == Extended{0.5} && std::fmod(whole, Extended{2}) != 0)) {
    whole += 1;
  }
  return whole;
}

int roundToInt(Extended value) {
  // Rejects far-off values and NaNs before any conversion to int.
  if (!(std::fabs(value) < 65536)) {
    raiseError(ErrorNumber::overflow);
  }
  const Extended whole = roundHalfToEven(value);
  if (whole < -32768 || whole > 32767) {
    raiseError(ErrorNumber::overflow);
  }
  return static_cast<int>(whole);
}

TextWriter writeNumberText(TextWriter out, float value) {
  if (!std::isfinite(value)) {
    raiseError(ErrorNumber::overflow);
  }
  static_cast<void>(out.reserve(kLongestNumberText));
  out.put(value < 0 ? '-' : ' ');
  if (value == 0) {
    out.put('0');
    return out;
  }

  const float magnitude = std::fabs(value);
  if (magnitude < 1e7f) {
    // Whole numbers below ten million, the most common, are their digits.
    const auto whole = static_cast<std::uint32_t>(magnitude);
    if (static_cast<float>(whole) == magnitude) {
      return writeShortDigits(out, whole, decimalDigitCount(whole));
    }
  }

  const SevenDigits seven = sevenDigits(magnitude);
  std::uint32_t digits = seven.digits;
  int digitCount = kShownDigits;
  while (digits % 10 == 0) {
    digits /= 10;
    --digitCount;
  }
  const int powerOfFirst = seven.powerOfFirst;
  const int powerOfLast = powerOfFirst - (digitCount - 1);
  const int digitsBeforePoint = powerOfFirst + 1;
  // At most seven digits and a point after the sign: one word, within the
  // room, except after ".000000", where the digits go one pair at a time.
  if (powerOfLast >= -kShownDigits && digitsBeforePoint <= kShownDigits) {
    if (digitsBeforePoint >= digitCount) {
      out = writeShortDigits(out, digits, digitCount);
      out.putRepeated('0', static_cast<std::size_t>(digitsBeforePoint - digitCount));
      return out;
    }
    if (digitsBeforePoint > 0) {
      return writeShortDigitsWithPoint(out, digits, digitCount, digitsBeforePoint);
    }
    out.put('.');
    out.putRepeated('0', static_cast<std::size_t>(-digitsBeforePoint));
    return writeDigits(out, digits, digitCount);
  }
  out = digitCount > 1 ? writeShortDigitsWithPoint(out, digits, digitCount, 1)
                       : writeShortDigits(out, digits, 1);
  out.put('E');
  out.put(powerOfFirst < 0 ? '-' : '+');
  // Singles reach from 10^-45 to 10^38: always two digits.
  return writeDigits(out, static_cast<std::uint32_t>(std::abs(powerOfFirst)), 2);
}

Text numberText(float value) {
  char characters[kLongestNumberText];
  const TextWriter written = writeNumberText(TextWriter(characters, kLongestNumberText), value);
  return Text(characters, written.position());
}

namespace {

// A decimal read with a 64-bit significand, as the reading rule asks. Where
// long double is wider (WebAssembly's and some other machines' 128-bit type)
// its value is rounded to 64 significant bits first (nearest, ties to even).
long double withSixtyFourBitSignificand(long double value) {
  if constexpr (std::numeric_limits<long double>::digits > 64) {
    if (value == 0 || !std::isfinite(value)) return value;
    int exponent = 0;
    const long double fraction = std::frexp(value, &exponent);
    return std::ldexp(std::nearbyint(std::ldexp(fraction, 64)), exponent - 64);
  }
  return value;
}

// value * 2^shift for a shift from 0 to 127 that keeps it below 2^128. Made
// of 64-bit shifts: WebAssembly's 128-bit shift by a variable amount is a
// library call.
Uint128 shiftedLeft(std::uint64_t value, int shift) {
  if (shift >= 64) return Uint128{value << (shift - 64)} << 64;
  if (shift == 0) return value;
  return Uint128{value >> (64 - shift)} << 64 | Uint128{value << shift};
}

// numerator / divisor for a numerator below 2^96 and a divisor below 2^32,
// and whether it leaves a remainder: three 64-bit divisions of 32 bits each.
// WebAssembly has no 128-bit division, and its library routine costs many
// times more.
Uint128 dividedBySmall(Uint128 numerator, std::uint32_t divisor, bool& inexact) {
  Uint128 quotient = 0;
  std::uint64_t remainder = 0;
  for (int piece = 2; piece >= 0; --piece) {
    const std::uint64_t part =
        remainder << 32 | static_cast<std::uint32_t>(numerator >> (32 * piece));
    const std::uint64_t digit = part / divisor;
    quotient = quotient << 32 | digit;
    remainder = part - digit * divisor;
  }
  inexact = remainder != 0;
  return quotient;
}

// significant * 10^power rounded to a 64-bit significand (nearest, ties to
// even) and then to a double, in whole numbers: what strtold and
// withSixtyFourBitSignificand give where long double is wider, without
// their software arithmetic. Covers 10^-18 to 10^19, where the digits and
// the scaled value fit 128 bits; else nothing.
std::optional<double> scaledWithSixtyFourBits(std::uint64_t significant, long long power) {
  constexpr int kSignificandBits = 64;
  constexpr std::size_t kLargestPower = kPowersOfTen.size() - 1;  // 10^19 < 2^64
  if (power < -18 || power > static_cast<long long>(kLargestPower)) return std::nullopt;
  const auto decimals = static_cast<std::size_t>(std::llabs(power));
  // The value is scaled * 2^exponent, plus a part cut off when inexact.
  Uint128 scaled = significant;
  int exponent = 0;
  bool inexact = false;
  if (power >= 0) {
    if (significant < kPowersOfTen[kLargestPower - decimals]) {
      // A whole number below 10^19, so below 2^64: its 64 bits are the
      // significand, and the conversion is the one rounding, to the double.
      return static_cast<double>(significant * kPowersOfTen[decimals]);
    }
    scaled *= Uint128{kPowersOfTen[decimals]};  // below 10^18 * 10^19 < 2^124
  } else {
    // 10^d = 5^d * 2^d: the division by 5^d, and d off the exponent. The
    // quotient keeps 65 bits or more: a numerator of 96 bits over 5^13 or
    // less (below 2^31), else of 127 bits over a divisor below 2^42.
    const std::uint64_t powerOfFive = kPowersOfFive[decimals];
    int shift = 0;
    if (powerOfFive >> 31 == 0) {
      shift = 96 - bitWidth(significant);
      scaled = dividedBySmall(shiftedLeft(significant, shift),
                              static_cast<std::uint32_t>(powerOfFive), inexact);
    } else {
      shift = 127 - bitWidth(significant);
      const Uint128 numerator = shiftedLeft(significant, shift);
      scaled = numerator / powerOfFive;
      inexact = numerator % powerOfFive != 0;
    }
    exponent = -shift - static_cast<int>(decimals);
  }
  // Rounded to 64 bits: the scaled value is below 2^127, so at most 63 bits
  // are cut, all from the low half.
  const auto high = static_cast<std::uint64_t>(scaled >> 64);
  auto kept = static_cast<std::uint64_t>(scaled);
  if (high != 0) {
    const int cut = bitWidth(high);
    const std::uint64_t dropped = kept & ((std::uint64_t{1} << cut) - 1);
    const std::uint64_t half = std::uint64_t{1} << (cut - 1);
    kept = kept >> cut | high << (kSignificandBits - cut);
    exponent += cut;
    if (dropped > half || (dropped == half && (inexact || (kept & 1) != 0))) {
      ++kept;
      if (kept == 0) {  // carried to 2^64
        kept = std::uint64_t{1} << (kSignificandBits - 1);
        ++exponent;
      }
    }
  }
  // Converting the 64 bits rounds them to the double, ties to even.
  return std::ldexp(static_cast<double>(kept), exponent);
}

// A value read with the 64-bit significand as a double; beyond the double
// range raises 6.
double doubleOfRead(long double value) {
  if (!(value < kDoubleOverflowBound)) raiseError(ErrorNumber::overflow);
  return static_cast<double>(value);
}

}  // namespace

Extended textValue(const Text& text) {
  // The usual text, a number as the screen writes it: blanks, a sign, and
  // at most 18 digits with one point, read at once; any other by the
  // scanner, which reads these the same way.
  constexpr std::size_t kLongestAtOnce = 18;
  if (text.size() <= kLongestAtOnce) {
    std::uint64_t digits = 0;
    int fractionDigits = 0;
    bool pointSeen = false;
    bool negative = false;
    bool signAllowed = true;
    bool plain = true;
    for (const char character : text) {
      if (character == ' ' || character == '\t' || character == '\n' || character == '\r') continue;
      if (character >= '0' && character <= '9') {
        digits = digits * 10 + static_cast<std::uint64_t>(character - '0');
        fractionDigits += pointSeen ? 1 : 0;
      } else if (character == '.' && !pointSeen) {
        pointSeen = true;
      } else if ((character == '-' || character == '+') && signAllowed) {
        negative = character == '-';
      } else {
        plain = false;
        break;
      }
      signAllowed = false;
    }
    if (plain) {
      if (digits == 0) return 0;
      const double magnitude = decimalValue(digits, -fractionDigits);
      return negative ? -magnitude : magnitude;
    }
  }
  NumberTextScanner scanner;
  for (const char character : text) scanner.take(character);
  return scanner.value();
}

double decimalValue(std::uint64_t significant, long long power) {
  constexpr bool kExactScaling = std::numeric_limits<long double>::digits == 64;
  if (kExactScaling && power >= -kLargestExactPowerOfTen && power <= kLargestExactPowerOfTen) {
    // With the 64-bit significand itself: both operands are exact (the digits
    // stay below 10^18 < 2^64), so the one rounding of the product or quotient
    // is the correctly rounded value that the conversion of the text gives.
    const long double scale = kExactPowersOfTen[static_cast<std::size_t>(std::llabs(power))];
    const auto digits = static_cast<long double>(significant);
    return doubleOfRead(power >= 0 ? digits * scale : digits / scale);
  }
  if (const std::optional<double> scaled =
          kExactScaling ? std::nullopt : scaledWithSixtyFourBits(significant, power)) {
    return *scaled;  // at most 10^37: always a finite double
  }
  // Written without a decimal point, so the locale's point does not matter.
  const std::string cleaned = std::to_string(significant) + "e" + std::to_string(power);
  return doubleOfRead(withSixtyFourBitSignificand(std::strtold(cleaned.c_str(), nullptr)));
}

}  // namespace dalmoret
