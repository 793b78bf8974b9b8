// SPDX-License-Identifier: MIT
#include "render/screen_pixels.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "font/font.hpp"
#include "render/shape_fit.hpp"

namespace dalmoret {
namespace {

// Checks how a screen's bytes turn into an RGB image and how a shape is fitted into an area.
// Screen owns the pixel and cell bytes and lends them to renderScreen through a view, whose
// graphics flag selects which of the two shows. A graphics image keeps the screen's own size,
// while a text image is eight pixels wide per column. fitShape is tested by itself, on sizes
// alone.
struct Screen {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kScreenWidthPx * kScreenHeightPx);
  std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(kMaxTextColumns * kTextRows, ' ');

  // The view holds pointers into this object's vectors, so the Screen must outlive it and neither
  // vector may be resized meanwhile.
  ScreenView view(bool graphics, int columns) const {
    ScreenView shown;
    shown.graphics = graphics;
    shown.textColumns = columns;
    shown.pixels = pixels.data();
    shown.cells = cells.data();
    shown.colours = {Rgb{85, 85, 85}, Rgb{85, 255, 255}, Rgb{255, 85, 255}, Rgb{255, 255, 255}};
    return shown;
  }
};

TEST(ScreenPixels, GraphicsScreenShowsItsColourNumbersInTheViewsColours) {
  Screen screen;
  for (std::size_t index = 0; index < screen.pixels.size(); ++index) {
    // The values run 0, 2, 4, 1, 3 and repeat. The check below takes them modulo 4, so a 4 must
    // come out as colour 0.
    screen.pixels[index] = static_cast<std::uint8_t>(index * 7 % 5);  // 4 stands for a stray value
  }
  // The text grid does not show on the graphics screen, at either width.
  screen.cells[0] = 0xdb;
  for (const int columns : {40, 80}) {
    const RgbImage image = renderScreen(screen.view(true, columns));
    ASSERT_EQ(image.widthPx, kScreenWidthPx);
    ASSERT_EQ(image.heightPx, kScreenHeightPx);
    for (std::size_t index = 0; index < screen.pixels.size(); ++index) {
      ASSERT_EQ(image.pixels[index], screen.view(true, columns).colours[screen.pixels[index] % 4])
          << index;
    }
  }
}

TEST(ScreenPixels, TextScreenShowsGlyphsLightGreyOnBlackInEightPixelCells) {
  Screen screen;
  screen.pixels.assign(screen.pixels.size(), 2);  // not shown on the text screen
  const std::uint8_t fullBlock = 0xdb;
  const std::uint8_t letter = 'G';
  screen.cells[0] = fullBlock;
  // Rows lie kMaxTextColumns cells apart even when only 40 columns show. This is column 39 of the
  // last row, its glyph starting at pixel (312, 192).
  screen.cells[kMaxTextColumns * (kTextRows - 1) + 39] = letter;
  screen.cells[kMaxTextColumns * (kTextRows - 1) + 79] = fullBlock;  // beyond 40 columns
  const Rgb grey{170, 170, 170};
  const Rgb black{0, 0, 0};
  for (const int columns : {40, 80}) {
    const RgbImage image = renderScreen(screen.view(false, columns));
    ASSERT_EQ(image.widthPx, columns * 8);
    ASSERT_EQ(image.heightPx, 200);
    const auto at = [&](int x, int y) {
      return image.pixels[static_cast<std::size_t>(y * image.widthPx + x)];
    };
    EXPECT_EQ(at(0, 0), grey);
    EXPECT_EQ(at(7, 7), grey);
    EXPECT_EQ(at(8, 0), black);
    const Glyph& glyph = glyphFont()[letter];
    for (int row = 0; row < 8; ++row) {
      for (int bit = 0; bit < 8; ++bit) {
        const bool lit = (glyph[static_cast<std::size_t>(row)] & (0x80u >> bit)) != 0;
        ASSERT_EQ(at(39 * 8 + bit, 192 + row), lit ? grey : black) << row << " " << bit;
      }
    }
    // At 80 columns the corner pixel belongs to the full block in column 79; at 40 it is the blank
    // last pixel of the letter.
    EXPECT_EQ(at(image.widthPx - 1, 199), columns == 80 ? grey : black);
  }
}

TEST(ShapeFit, FillsOneSideAndCentresTheOther) {
  struct Case {
    int widthPx;
    int heightPx;
    PixelRect rect;
  };
  // For 1920x1080 the height limits: 1080 * 4 / 3 = 1440 wide, leaving 480, half of it on the
  // left.
  for (const Case& testCase : {
           Case{640, 480, {0, 0, 640, 480}}, Case{1920, 1080, {240, 0, 1440, 1080}},
           Case{800, 1000, {0, 200, 800, 600}},
           Case{321, 240, {0, 0, 320, 240}},  // the odd pixel goes right
           Case{100, 74, {0, 0, 99, 74}},     // 98.67 rounds to 99
       }) {
    EXPECT_EQ(fitShape(testCase.widthPx, testCase.heightPx, 4, 3), testCase.rect)
        << testCase.widthPx << "x" << testCase.heightPx;
  }
}

}  // namespace
}  // namespace dalmoret
