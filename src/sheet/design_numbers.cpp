// SPDX-License-Identifier: MIT
#include "sheet/design_numbers.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace dalmoret {

std::size_t writeShortestDouble(char* at, double value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  // The standard library's own, where it has one for doubles; the long way
  // below gives the same text.
  return static_cast<std::size_t>(std::to_chars(at, at + kDesignNumberRoom, value).ptr - at);
#else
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
#endif
}

std::size_t writePeopleNumber(char* at, double value, int places) {
  // From 10^15 on the places mean nothing and the digits would not fit: the
  // shortest form, exponent and all, still says the figure truly.
  if (!(std::fabs(value) < 1e15)) return writeShortestDouble(at, value);
  static constexpr std::array<double, 7> kScales = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  const int kept = std::clamp(places, 0, static_cast<int>(kScales.size()) - 1);
  const double scale = kScales[static_cast<std::size_t>(kept)];
  const double scaled = std::round(value * scale);
  if (std::fabs(scaled) < 9007199254740992.0) {
    // The figure in whole units of its last place: its digits, the point
    // put in, trailing zeros dropped.
    auto units = static_cast<long long>(std::fabs(scaled));
    char digits[24];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + units % 10);
      units /= 10;
    } while (units > 0 || count <= kept);
    int first = 0;  // the lowest digit kept
    while (first < kept && digits[first] == '0') ++first;
    char* cursor = at;
    if (scaled < 0) *cursor++ = '-';
    for (int digit = count - 1; digit >= first; --digit) {
      if (digit == kept - 1) *cursor++ = '.';
      *cursor++ = digits[digit];
    }
    return static_cast<std::size_t>(cursor - at);
  }
  double rounded = scaled / scale;
  char text[kDesignNumberRoom];
  int length = 0;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  length = static_cast<int>(
      std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, kept).ptr - text);
#else
  length = std::snprintf(text, sizeof text, "%.*f", kept, rounded);
  if (length < 0) length = 0;
#endif
  if (kept > 0) {
    while (length > 0 && text[length - 1] == '0') --length;
    if (length > 0 && text[length - 1] == '.') --length;
  }
  const std::size_t count = std::min(static_cast<std::size_t>(length), kDesignNumberRoom);
  std::copy_n(text, count, at);
  return count;
}

}  // namespace dalmoret
