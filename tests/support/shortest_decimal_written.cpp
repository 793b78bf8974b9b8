// SPDX-License-Identifier: MIT
// The shortest decimal written out, kept to check the fast one: the nearest
// decimal of one digit, two, ... from snprintf, until strtof reads it back as
// the value.

#include "support/shortest_decimal_written.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace dalmoret {
namespace {

// A single has at most 9 significant digits that matter.
constexpr int kMostDigits = 9;

struct Decimal {
  std::string digits;  // significant digits, the first not 0
  int exponent;        // power of ten of the first digit
};

bool readsBackAs(const Decimal& decimal, float value) {
  const std::string text =
      decimal.digits + "e" +
      std::to_string(decimal.exponent - static_cast<int>(decimal.digits.size()) + 1);
  return std::strtof(text.c_str(), nullptr) == value;
}

// The decimal of `count` significant digits nearest to a positive value.
Decimal nearestDecimal(float value, int count) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*e", count - 1, static_cast<double>(value));
  Decimal decimal{std::string(1, text[0]), 0};
  const char* at = text + 1;
  if (*at == '.') {
    for (++at; *at != 'e'; ++at) decimal.digits += *at;
  }
  decimal.exponent = std::atoi(at + 1);
  return decimal;
}

// The next decimal up with as many digits: 1.99 gives 2.00, 9.9 gives 10.
Decimal nextDecimalUp(Decimal decimal) {
  std::size_t position = decimal.digits.size();
  while (position > 0 && decimal.digits[position - 1] == '9') decimal.digits[--position] = '0';
  if (position == 0) {
    decimal.digits.insert(decimal.digits.begin(), '1');
    decimal.digits.pop_back();
    ++decimal.exponent;
  } else {
    ++decimal.digits[position - 1];
  }
  return decimal;
}

// The fewest digits that read back as the value, the nearest of that many.
// Only just above a power of two, where the gap to the single below is half
// the gap to the one above, can the nearest miss and the next one up fit.
Decimal shortestDigits(float value) {
  Decimal decimal{};
  for (int count = 1; count <= kMostDigits; ++count) {
    decimal = nearestDecimal(value, count);
    if (readsBackAs(decimal, value)) break;
    const Decimal up = nextDecimalUp(decimal);
    if (readsBackAs(up, value)) {
      decimal = up;
      break;
    }
  }
  while (decimal.digits.size() > 1 && decimal.digits.back() == '0') decimal.digits.pop_back();
  return decimal;
}

}  // namespace

std::string shortestDecimalWritten(float value) {
  if (std::isnan(value)) return "nan";
  const std::string sign = std::signbit(value) ? "-" : "";
  const float magnitude = std::fabs(value);
  if (std::isinf(magnitude)) return sign + "inf";
  if (magnitude == 0) return sign + "0";

  const Decimal decimal = shortestDigits(magnitude);
  const std::string& digits = decimal.digits;
  const int count = static_cast<int>(digits.size());
  const int exponent = decimal.exponent;

  std::string exponentForm = digits.substr(0, 1);
  if (count > 1) exponentForm += "." + digits.substr(1);
  const int shownExponent = std::abs(exponent);
  exponentForm += exponent < 0 ? "e-" : "e+";
  if (shownExponent < 10) exponentForm += '0';
  exponentForm += std::to_string(shownExponent);

  std::string fixedForm;
  if (exponent >= count - 1) {
    // A whole number: its exact digits, which the shortest digits followed
    // by zeros match wherever a single is finer than 1.
    char text[48];
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(magnitude));
    fixedForm = text;
  } else if (exponent >= 0) {
    const auto whole = static_cast<std::size_t>(exponent + 1);
    fixedForm = digits.substr(0, whole) + "." + digits.substr(whole);
  } else {
    fixedForm = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  return sign + (fixedForm.size() <= exponentForm.size() ? fixedForm : exponentForm);
}

}  // namespace dalmoret
