// SPDX-License-Identifier: MIT
#include "sheet/design_numbers.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/decimal_text.hpp"

namespace dalmoret {

TextWriter writePeopleNumber(TextWriter out, double value, int places) {
  // From 10^15 on the places mean nothing and the digits would not fit: the
  // shortest form, exponent and all, still says the figure truly.
  if (!(std::fabs(value) < 1e15)) return writeShortestDecimal(out, value);
  static constexpr std::array<double, 7> kScales = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  const int kept = std::clamp(places, 0, static_cast<int>(kScales.size()) - 1);
  const double scale = kScales[static_cast<std::size_t>(kept)];
  // From 2^52 on a double has no fraction: the figure is already whole.
  const double scaled = value * scale;
  if (std::fabs(scaled) < 0x1p53) {
    // The figure in whole units of its last place, rounded half away from
    // zero as std::round does (by its fraction, which is exact), trailing
    // zeros dropped from its places.
    auto whole = static_cast<std::int64_t>(scaled);
    const double fraction = scaled - static_cast<double>(whole);
    if (fraction >= 0.5) ++whole;
    if (fraction <= -0.5) --whole;
    auto units = static_cast<std::uint64_t>(whole < 0 ? -whole : whole);
    static_cast<void>(out.reserve(kDesignNumberRoom));
    if (whole < 0) out.put('-');
    const int count = std::max(decimalDigitCount(units), kept + 1);
    if (count < 8) {
      // The digits in a word, the first in its lowest byte: the trailing
      // zeros of its places are its highest zero digits.
      const std::uint64_t text = eightDigitWord(units) >> (8 * (8 - count));
      const std::uint64_t digits = (text - 0x3030303030303030U) << (8 * (8 - count));
      const int zeros = digits == 0 ? 8 : std::countl_zero(digits) / 8;
      const int dropped = std::min(zeros, kept);
      if (dropped == kept) {
        out.putWordText(text, static_cast<std::size_t>(count - kept));
      } else {
        out.putWordText(withPointInWord(text, count - kept),
                        static_cast<std::size_t>(count - dropped + 1));
      }
      return out;
    }
    int shownPlaces = kept;
    while (shownPlaces > 0 && units % 10 == 0) {
      units /= 10;
      --shownPlaces;
    }
    if (shownPlaces == 0) return writeWhole(out, units);
    return writeUnitsWithPoint(out, units, shownPlaces);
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
  out.put(std::string_view(text, std::min(static_cast<std::size_t>(length), kDesignNumberRoom)));
  return out;
}

}  // namespace dalmoret
