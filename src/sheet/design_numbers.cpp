// SPDX-License-Identifier: MIT
#include "sheet/design_numbers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dalmoret {

std::size_t writeShortestDouble(char* at, double value) {
  if (value == 0) {
    *at = '0';
    return 1;
  }
  char text[kDesignNumberRoom];
  int length = 0;
  for (int digits = 1; digits <= 17; ++digits) {
    length = std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  std::memcpy(at, text, static_cast<std::size_t>(length));
  return static_cast<std::size_t>(length);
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
  const std::size_t count =
      std::min(static_cast<std::size_t>(length), kDesignNumberRoom);
  std::memcpy(at, text, count);
  return count;
}

}  // namespace dalmoret
