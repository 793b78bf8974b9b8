#include "runtime/number.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// textValue keeps this many significant digits; later ones only scale.
constexpr int kReadDigits = 18;

// Larger exponents are all alike: far past any range.
constexpr long long kExponentCap = 1000000000;

void dropTrailingZeros(std::string& digits) {
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
  }
}

// Keeps the first kShownDigits digits, adding one to the last of them when
// the next is 5 or more. A carry out of the first digit leaves "1" and raises
// powerOfFirst by one.
void roundToShownDigits(std::string& digits, int& powerOfFirst) {
  if (static_cast<int>(digits.size()) <= kShownDigits) {
    return;
  }
  const bool roundUp = digits[kShownDigits] >= '5';
  digits.resize(kShownDigits);
  if (!roundUp) {
    return;
  }
  int position = kShownDigits - 1;
  while (position >= 0 && digits[static_cast<std::size_t>(position)] == '9') {
    digits[static_cast<std::size_t>(position)] = '0';
    --position;
  }
  if (position < 0) {
    digits = "1";
    ++powerOfFirst;
  } else {
    ++digits[static_cast<std::size_t>(position)];
  }
}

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

Text numberText(float value) {
  if (!std::isfinite(value)) {
    raiseError(ErrorNumber::overflow);
  }
  Text text = value < 0 ? "-" : " ";
  if (value == 0) {
    return text + "0";
  }

  // A single widens to double exactly, and printf rounds correctly, so this
  // gives the first 16 significant digits of |value| rounded at the 16th:
  // "d.ddddddddddddddde+XX".
  char printed[32];
  std::snprintf(printed, sizeof printed, "%.15e", std::fabs(static_cast<double>(value)));
  std::string digits;
  const char* cursor = printed;
  for (; *cursor != 'e'; ++cursor) {
    if (isDigit(*cursor)) {
      digits += *cursor;
    }
  }
  int powerOfFirst = std::atoi(cursor + 1);

  dropTrailingZeros(digits);
  roundToShownDigits(digits, powerOfFirst);
  dropTrailingZeros(digits);

  const int digitCount = static_cast<int>(digits.size());
  const int powerOfLast = powerOfFirst - (digitCount - 1);
  const int digitsBeforePoint = digitCount + powerOfLast;
  if (powerOfLast >= -kShownDigits && digitsBeforePoint <= kShownDigits) {
    if (digitsBeforePoint >= digitCount) {
      text += digits;
      text.append(static_cast<std::size_t>(digitsBeforePoint - digitCount), '0');
    } else if (digitsBeforePoint > 0) {
      const auto split = static_cast<std::size_t>(digitsBeforePoint);
      text += digits.substr(0, split);
      text += '.';
      text += digits.substr(split);
    } else {
      text += '.';
      text.append(static_cast<std::size_t>(-digitsBeforePoint), '0');
      text += digits;
    }
    return text;
  }

  text += digits[0];
  if (digitCount > 1) {
    text += '.';
    text += digits.substr(1);
  }
  text += powerOfFirst < 0 ? "E-" : "E+";
  const int exponent = std::abs(powerOfFirst);
  if (exponent < 10) {
    text += '0';
  }
  text += std::to_string(exponent);
  return text;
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
