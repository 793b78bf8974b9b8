// SPDX-License-Identifier: MIT
#pragma once

// The screen as the user sees it, in pixels: the one conversion every host
// uses. A graphics screen is 320x200 pixels in the colours its view names;
// the text screen is its 8x8 glyph cells, light grey on black: 640x200 at 80
// columns, 320x200 at 40. Either fills the same 4:3 rectangle on a display.

#include <array>
#include <cstdint>
#include <vector>

#include "host/cga_palette.hpp"
#include "host/host.hpp"

namespace dalmoret {

constexpr int kGlyphSizePx = 8;
constexpr Rgb kTextForeground = cgaRgb(CgaColour::lightGrey);
constexpr Rgb kTextBackground = cgaRgb(CgaColour::black);

// An RGB picture, row by row: pixels[y * widthPx + x].
struct RgbImage {
  int widthPx = 0;
  int heightPx = 0;
  std::vector<Rgb> pixels;
  bool operator==(const RgbImage&) const = default;
};

// A picture of at most four colours: each pixel the number of its colour.
struct PaletteImage {
  int widthPx = 0;
  int heightPx = 0;
  std::vector<std::uint8_t> indexes;  // 0-3, row by row
  std::array<Rgb, 4> colours{};
};

// The columns the text grid of `view` shows: 80 or 40.
int shownTextColumns(const ScreenView& view);

// The pixels a user sees for `view`, as colour numbers and as RGB. A stray
// colour number above 3 in the view is taken modulo 4.
PaletteImage paletteScreen(const ScreenView& view);
RgbImage renderScreen(const ScreenView& view);

}  // namespace dalmoret
