// SPDX-License-Identifier: MIT
#include "sheet/design_numbers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace dalmoret {

std::size_t writeShortestDouble(char* at, double value) {
  if (value == 0) {
    *at = '0';
    return 1;
  }
  if (!std::isfinite(value)) {
    const char* const word = std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    const std::size_t length = std::strlen(word);
    std::copy_n(word, length, at);
    return length;
  }
  // The fewest significant digits that read back as the value.
  char scientific[kDesignNumberRoom];
  int digits = 1;
  for (; digits < 17; ++digits) {
    std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, value);
    if (std::strtod(scientific, nullptr) == value) break;
  }
  std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, value);
  // "-d.ddde+XX": the sign, the digits and the power of ten.
  const char* cursor = scientific;
  std::string sign;
  if (*cursor == '-') {
    sign = "-";
    ++cursor;
  }
  std::string mantissa;
  for (; *cursor != 'e'; ++cursor) {
    if (*cursor != '.') mantissa += *cursor;
  }
  const int power = std::atoi(cursor + 1);
  // Fixed form, the exponent form as the standard library writes it, the
  // shorter of the two, fixed on a tie.
  std::string fixed = sign;
  const int count = static_cast<int>(mantissa.size());
  if (power >= 0) {
    if (count <= power + 1) {
      fixed += mantissa + std::string(static_cast<std::size_t>(power + 1 - count), '0');
    } else {
      fixed += mantissa.substr(0, static_cast<std::size_t>(power + 1)) + "." +
               mantissa.substr(static_cast<std::size_t>(power + 1));
    }
  } else {
    fixed += "0." + std::string(static_cast<std::size_t>(-power - 1), '0') + mantissa;
  }
  std::string exponent = sign + mantissa.substr(0, 1);
  if (count > 1) exponent += "." + mantissa.substr(1);
  const int size = power < 0 ? -power : power;
  exponent += power < 0 ? "e-" : "e+";
  if (size < 10) exponent += '0';
  exponent += std::to_string(size);
  const std::string& chosen = fixed.size() <= exponent.size() ? fixed : exponent;
  const std::size_t length = std::min(chosen.size(), kDesignNumberRoom);
  std::copy_n(chosen.data(), length, at);
  return length;
}

std::size_t writePeopleNumber(char* at, double value, int places) {
  // From 10^15 on the places mean nothing and the digits would not fit: the
  // shortest form, exponent and all, still says the figure truly.
  if (!(std::fabs(value) < 1e15)) return writeShortestDouble(at, value);
  const double scale = std::pow(10.0, places);
  double rounded = std::round(value * scale) / scale;
  if (rounded == 0) rounded = 0;  // no "-0"
  char text[kDesignNumberRoom];
  int length = std::snprintf(text, sizeof text, "%.*f", places, rounded);
  if (length < 0) length = 0;
  if (places > 0) {
    while (length > 0 && text[length - 1] == '0') --length;
    if (length > 0 && text[length - 1] == '.') --length;
  }
  const std::size_t count = std::min(static_cast<std::size_t>(length), kDesignNumberRoom);
  std::copy_n(text, count, at);
  return count;
}

}  // namespace dalmoret
