// SPDX-License-Identifier: MIT
#include "render/screen_pixels.hpp"

#include <cstddef>

#include "font/font.hpp"

namespace dalmoret {
namespace {

// Turns a ScreenView into pixels, first as palette indexes and then, in renderScreen, as colours.
// paletteScreen takes the graphics or the text path by view.graphics. Both paths leave indexes of
// 0 to 3, which lets renderScreen look them up in the four colours without a check.
PaletteImage paletteGraphics(const ScreenView& view) {
  PaletteImage image{kScreenWidthPx, kScreenHeightPx, {}, view.colours};
  image.indexes.assign(view.pixels, view.pixels + kScreenWidthPx * kScreenHeightPx);
  for (std::uint8_t& index : image.indexes) index &= 3u;
  return image;
}

PaletteImage paletteText(const ScreenView& view) {
  const int columns = shownTextColumns(view);
  PaletteImage image{columns * kGlyphSizePx, kTextRows * kGlyphSizePx, {}, {}};
  // Text uses only indexes 0 and 1; the background fills the two spare entries.
  image.colours = {kTextBackground, kTextForeground, kTextBackground, kTextBackground};
  image.indexes.assign(static_cast<std::size_t>(image.widthPx * image.heightPx), 0);
  const auto& font = glyphFont();
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < columns; ++column) {
      // Rows lie kMaxTextColumns cells apart even when 40 columns are shown, so the stride is not
      // `columns`.
      const Glyph& glyph = font[view.cells[row * kMaxTextColumns + column]];
      for (int glyphRow = 0; glyphRow < kGlyphSizePx; ++glyphRow) {
        const int y = row * kGlyphSizePx + glyphRow;
        for (int bit = 0; bit < kGlyphSizePx; ++bit) {
          // The high bit is the leftmost pixel; clear bits keep the background index 0 assigned
          // above.
          if ((glyph[static_cast<std::size_t>(glyphRow)] & (0x80u >> bit)) == 0) continue;
          const int x = column * kGlyphSizePx + bit;
          image.indexes[static_cast<std::size_t>(y * image.widthPx + x)] = 1;
        }
      }
    }
  }
  return image;
}

}  // namespace

// A width other than kMaxTextColumns counts as 40.
int shownTextColumns(const ScreenView& view) {
  return view.textColumns == kMaxTextColumns ? kMaxTextColumns : 40;
}

PaletteImage paletteScreen(const ScreenView& view) {
  return view.graphics ? paletteGraphics(view) : paletteText(view);
}

RgbImage renderScreen(const ScreenView& view) {
  const PaletteImage palette = paletteScreen(view);
  RgbImage image{palette.widthPx, palette.heightPx, {}};
  image.pixels.reserve(palette.indexes.size());
  for (const std::uint8_t index : palette.indexes) image.pixels.push_back(palette.colours[index]);
  return image;
}

}  // namespace dalmoret
