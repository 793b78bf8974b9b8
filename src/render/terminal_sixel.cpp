// SPDX-License-Identifier: MIT
#include "render/terminal_sixel.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "render/terminal_cells.hpp"

namespace dalmoret {
namespace {

// A run of one sixel: from four on, a repeat count is shorter.
void appendRun(std::string& out, char sixel, int count) {
  if (count >= 4) {
    out += '!';
    appendNumber(out, count);
    out += sixel;
    return;
  }
  out.append(static_cast<std::size_t>(count), sixel);
}

// One line of sixels, the bits of each column in `bits`; trailing empty
// columns are left out, since they paint nothing.
void appendLine(std::string& out, const std::uint8_t* bits, int width) {
  while (width > 0 && bits[width - 1] == 0) --width;
  int x = 0;
  while (x < width) {
    int end = x + 1;
    while (end < width && bits[end] == bits[x]) ++end;
    appendRun(out, static_cast<char>('?' + bits[x]), end - x);
    x = end;
  }
}

// A colour register's level, in the percent the protocol counts in.
int percentOf(std::uint8_t level) { return (level * 100 + 127) / 255; }

}  // namespace

std::string sixelImage(const IndexedImage& image) {
  std::string out = "\x1bP0;1;0q\"1;1;";
  appendNumber(out, image.widthPx);
  out += ';';
  appendNumber(out, image.heightPx);
  const std::size_t colours = image.palette.size();
  for (std::size_t entry = 0; entry < colours; ++entry) {
    out += '#';
    appendNumber(out, static_cast<int>(entry));
    out += ";2;";
    appendNumber(out, percentOf(image.palette[entry].red));
    out += ';';
    appendNumber(out, percentOf(image.palette[entry].green));
    out += ';';
    appendNumber(out, percentOf(image.palette[entry].blue));
  }
  const std::size_t width = static_cast<std::size_t>(std::max(0, image.widthPx));
  std::vector<std::uint8_t> bits(colours * width);
  std::vector<int> counts(colours);
  for (int top = 0; top < image.heightPx; top += kSixelBandPx) {
    const int bandRows = std::min(kSixelBandPx, image.heightPx - top);
    std::fill(bits.begin(), bits.end(), std::uint8_t{0});
    std::fill(counts.begin(), counts.end(), 0);
    for (int row = 0; row < bandRows; ++row) {
      const std::uint8_t* pixels = &image.indexes[static_cast<std::size_t>(top + row) * width];
      const auto bit = static_cast<std::uint8_t>(1u << row);
      for (std::size_t x = 0; x < width; ++x) {
        bits[pixels[x] * width + x] |= bit;
        ++counts[pixels[x]];
      }
    }
    // The band's most frequent colour fills all of it in one run; the others
    // are painted over it.
    const std::size_t main =
        static_cast<std::size_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    out += '#';
    appendNumber(out, static_cast<int>(main));
    appendRun(out, static_cast<char>('?' + (1 << bandRows) - 1), static_cast<int>(width));
    for (std::size_t entry = 0; entry < colours; ++entry) {
      if (entry == main || counts[entry] == 0) continue;
      out += "$#";
      appendNumber(out, static_cast<int>(entry));
      appendLine(out, &bits[entry * width], static_cast<int>(width));
    }
    if (top + kSixelBandPx < image.heightPx) out += '-';
  }
  out += "\x1b\\";
  return out;
}

}  // namespace dalmoret
