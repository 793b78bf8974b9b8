#include "runtime/number.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "runtime/run_error.hpp"

namespace dalmoret {

namespace {

// Half a unit in the last place above the largest finite single: a value of
// this size or more rounds to infinity when stored.
constexpr Extended kSingleOverflowBound = 0x1.ffffffp+127L;

// The same bound for doubles: 2^1023 * (2 - 2^-53).
constexpr long double kDoubleOverflowBound = 0x1.fffffffffffff8p+1023L;

// A number text shows at most this many significant digits.
constexpr int kShownDigits = 7;

__extension__ typedef unsigned __int128 Uint128;

// textValue keeps this many significant digits; later ones only scale.
constexpr int kReadDigits = 18;

// Larger exponents are all alike: far past any range.
constexpr long long kExponentCap = 1000000000;

// floor(n * log10(2)) for |n| below 1650, without floating point.
constexpr int floorLog10OfPowerOfTwo(int n) { return (n * 78913) >> 18; }

// 5^0 to 5^27: the powers of five that fit in 64 bits.
constexpr std::array<std::uint64_t, 28> kPowersOfFive = [] {
  std::array<std::uint64_t, 28> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& entry : powers) {
    entry = power;
    power *= 5;
  }
  return powers;
}();

// An unsigned number of 192 bits in 64-bit limbs, least significant first:
// room for a significand times 5^60.
struct WideNumber {
  std::array<std::uint64_t, 3> limbs{};

  void multiplyBy(std::uint64_t factor) {
    Uint128 carry = 0;
    for (std::uint64_t& limb : limbs) {
      const Uint128 product = Uint128{limb} * factor + carry;
      limb = static_cast<std::uint64_t>(product);
      carry = product >> 64;
    }
  }

  // floor(this / 2^shift), for a quotient below 2^64.
  std::uint64_t shiftedRight(int shift) const {
    const auto limb = static_cast<std::size_t>(shift / 64);
    const int bit = shift % 64;
    std::uint64_t low = limbs[limb] >> bit;
    if (bit != 0 && limb + 1 < limbs.size()) {
      low |= limbs[limb + 1] << (64 - bit);
    }
    return low;
  }
};

// floor(2 * significand * 2^exponent * 10^power10), computed exactly. The
// caller keeps the result below 2^64; power10 runs from -23 to 60 for singles.
std::uint64_t twiceScaled(std::uint32_t significand, int exponent, int power10) {
  // 10^k = 5^k * 2^k: the powers of two join the binary exponent.
  const int shift = exponent + 1 + power10;
  if (power10 < 0) {
    // Values of 10^16 and more: the shift is positive and the dividend
    // stays below 2^110.
    const Uint128 scaled = Uint128{significand} << shift;
    return static_cast<std::uint64_t>(scaled / kPowersOfFive[static_cast<std::size_t>(-power10)]);
  }
  if (power10 < static_cast<int>(kPowersOfFive.size())) {
    // Values above 10^-13, the ones the program meets: one 128-bit product.
    const Uint128 product = Uint128{significand} * kPowersOfFive[static_cast<std::size_t>(power10)];
    return static_cast<std::uint64_t>(shift >= 0 ? product << shift : product >> -shift);
  }
  // Tiny values: the product is far wider than the result, so the shift is
  // to the right.
  WideNumber product;
  product.limbs[0] = significand;
  int remaining = power10;
  while (remaining > 0) {
    const int step = std::min(remaining, static_cast<int>(kPowersOfFive.size()) - 1);
    product.multiplyBy(kPowersOfFive[static_cast<std::size_t>(step)]);
    remaining -= step;
  }
  return product.shiftedRight(-shift);
}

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
  // As std::bit_cast, which the browser build's standard library lacks.
  std::uint32_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const std::uint32_t biasedExponent = bits >> 23;
  std::uint32_t significand = bits & 0x7fffffu;
  int exponent = -149;  // subnormal: significand * 2^-149
  if (biasedExponent != 0) {
    significand |= 0x800000u;
    exponent = static_cast<int>(biasedExponent) - 150;
  }
  // magnitude lies in [2^leadingBit, 2^(leadingBit + 1)), so P is this
  // guess or one less.
  const int leadingBit = exponent + static_cast<int>(std::bit_width(significand)) - 1;
  int power = floorLog10OfPowerOfTwo(leadingBit + 1);
  constexpr std::uint64_t kTwiceSixteenDigits = 2'000'000'000'000'000;  // 2 * 10^15
  std::uint64_t twice = twiceScaled(significand, exponent, 15 - power);
  if (twice < kTwiceSixteenDigits) {
    --power;
    twice = twiceScaled(significand, exponent, 15 - power);
  }
  auto digits = static_cast<std::uint32_t>((twice + 1'000'000'001) / 2'000'000'000);
  if (digits == 10'000'000) {  // seven nines carried
    digits = 1'000'000;
    ++power;
  }
  return {digits, power};
}

char digitCharacter(std::uint32_t digit) { return static_cast<char>('0' + digit); }

bool isBlank(char character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

bool isDigit(char character) { return character >= '0' && character <= '9'; }

// Walks a text character by character, passing over blanks, and shows
// lower-case letters as upper case. '\0' stands for the end of the text; it
// never continues a number.
struct TextReader {
  const Text& text;
  std::size_t position = 0;

  char peek() {
    while (position < text.size() && isBlank(text[position])) {
      ++position;
    }
    if (position >= text.size()) {
      return '\0';
    }
    const char character = text[position];
    return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A')
                                                : character;
  }

  void advance() { ++position; }
};

}  // namespace

float storeSingle(Extended value) {
  // The bound check also catches infinities and, through the negated
  // comparison, NaNs; the conversion below is then always in range.
  if (!(std::fabs(value) < kSingleOverflowBound)) {
    raiseError(ErrorNumber::overflow);
  }
  return static_cast<float>(value);
}

Extended divide(Extended dividend, Extended divisor) {
  if (divisor == 0) {
    raiseError(dividend == 0 || std::isnan(dividend) ? ErrorNumber::overflow
                                                     : ErrorNumber::divisionByZero);
  }
  return dividend / divisor;
}

Extended squareRoot(Extended value) {
  if (value < 0 || std::isnan(value)) {
    raiseError(ErrorNumber::overflow);
  }
  return std::sqrt(value);
}

Extended floorToInt(Extended value) { return std::floor(value); }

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

std::size_t writeNumberText(float value, char* out) {
  if (!std::isfinite(value)) {
    raiseError(ErrorNumber::overflow);
  }
  char* end = out;
  *end++ = value < 0 ? '-' : ' ';
  if (value == 0) {
    *end++ = '0';
    return 2;
  }

  const SevenDigits seven = sevenDigits(std::fabs(value));
  std::uint32_t digits = seven.digits;
  int digitCount = kShownDigits;
  while (digits % 10 == 0) {
    digits /= 10;
    --digitCount;
  }
  char shown[kShownDigits];
  for (int index = digitCount - 1; index >= 0; --index) {
    shown[index] = digitCharacter(digits % 10);
    digits /= 10;
  }

  const int powerOfLast = seven.powerOfFirst - (digitCount - 1);
  const int digitsBeforePoint = seven.powerOfFirst + 1;
  auto copyDigits = [&](int from, int to) {
    for (int index = from; index < to; ++index) *end++ = shown[index];
  };
  auto addZeros = [&](int count) {
    for (; count > 0; --count) *end++ = '0';
  };
  if (powerOfLast >= -kShownDigits && digitsBeforePoint <= kShownDigits) {
    if (digitsBeforePoint >= digitCount) {
      copyDigits(0, digitCount);
      addZeros(digitsBeforePoint - digitCount);
    } else if (digitsBeforePoint > 0) {
      copyDigits(0, digitsBeforePoint);
      *end++ = '.';
      copyDigits(digitsBeforePoint, digitCount);
    } else {
      *end++ = '.';
      addZeros(-digitsBeforePoint);
      copyDigits(0, digitCount);
    }
  } else {
    *end++ = shown[0];
    if (digitCount > 1) {
      *end++ = '.';
      copyDigits(1, digitCount);
    }
    *end++ = 'E';
    *end++ = seven.powerOfFirst < 0 ? '-' : '+';
    // Singles reach from 10^-45 to 10^38: always two digits.
    const auto exponent = static_cast<std::uint32_t>(std::abs(seven.powerOfFirst));
    *end++ = digitCharacter(exponent / 10);
    *end++ = digitCharacter(exponent % 10);
  }
  return static_cast<std::size_t>(end - out);
}

Text numberText(float value) {
  char characters[kLongestNumberText];
  return Text(characters, writeNumberText(value, characters));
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

}  // namespace

Extended textValue(const Text& text) {
  TextReader reader{text};

  bool negative = false;
  char character = reader.peek();
  if (character == '+' || character == '-') {
    negative = character == '-';
    reader.advance();
  }

  // The significant digits as a whole number, times ten to powerShift.
  std::string significant;
  long long powerShift = 0;
  bool pointSeen = false;
  for (character = reader.peek();; character = reader.peek()) {
    if (isDigit(character)) {
      if (significant.empty() && character == '0') {
        powerShift -= pointSeen ? 1 : 0;
      } else if (static_cast<int>(significant.size()) < kReadDigits) {
        significant += character;
        powerShift -= pointSeen ? 1 : 0;
      } else {
        powerShift += pointSeen ? 0 : 1;
      }
    } else if (character == '.' && !pointSeen) {
      pointSeen = true;
    } else {
      break;
    }
    reader.advance();
  }

  // An exponent letter without digits counts as exponent 0.
  long long exponent = 0;
  if (character == 'E' || character == 'D') {
    reader.advance();
    character = reader.peek();
    bool negativeExponent = false;
    if (character == '+' || character == '-') {
      negativeExponent = character == '-';
      reader.advance();
    }
    for (character = reader.peek(); isDigit(character); character = reader.peek()) {
      if (exponent < kExponentCap) {
        exponent = exponent * 10 + (character - '0');
      }
      reader.advance();
    }
    if (negativeExponent) {
      exponent = -exponent;
    }
  }

  if (significant.empty()) {
    return 0;
  }
  // Written without a decimal point, so the locale's point does not matter.
  const std::string cleaned = significant + "e" + std::to_string(powerShift + exponent);
  const long double extended = withSixtyFourBitSignificand(std::strtold(cleaned.c_str(), nullptr));
  if (!(extended < kDoubleOverflowBound)) {
    raiseError(ErrorNumber::overflow);
  }
  const double rounded = static_cast<double>(extended);
  return negative ? -rounded : rounded;
}

}  // namespace dalmoret
