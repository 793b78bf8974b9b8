// SPDX-License-Identifier: MIT
// The window's picture: where it goes in the window and how it is scaled.
#include "render/window_scaler.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/window_geometry.hpp"

namespace dalmoret {
namespace {

// These tests pin down three steps of showing a 320x200 screen in a window: choosing the picture's
// rectangle, mapping each output column or row to source pixels, and drawing into a frame, in full
// or only where the source changed. Sharp and nearest scaling aim at a 4:3 shape, so 1250x700
// gives 933x700 with 158 pixels to its left. The mapping is checked one axis at a time, and the
// drawing tests then combine both axes at scales that are not whole numbers. A frame is cleared to
// its window size before the first draw, and a partial redraw relies on it still holding the
// previous picture.
TEST(WindowGeometryTest, PictureFillsTheLargestCentredRectangle) {
  const struct {
    int widthPx;
    int heightPx;
    Scaling scaling;
    PixelRect rect;
  } cases[] = {
      {960, 720, Scaling::sharp, {0, 0, 960, 720}},
      {1920, 1080, Scaling::sharp, {240, 0, 1440, 1080}},
      {1250, 700, Scaling::nearest, {158, 0, 933, 700}},
      {700, 1000, Scaling::sharp, {0, 237, 700, 525}},
      // Square pixels: whole multiples of 320x200 only.
      {960, 720, Scaling::square, {0, 60, 960, 600}},
      {1920, 1080, Scaling::square, {160, 40, 1600, 1000}},
      {300, 240, Scaling::square, {0, 26, 300, 188}},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(pictureRect(testCase.widthPx, testCase.heightPx, testCase.scaling), testCase.rect)
        << testCase.widthPx << "x" << testCase.heightPx;
  }
}

// The scale counts 320x240 units and leaves room around the window: 4 would give 1280x960, which
// fits 1920x1080, yet 3 is expected.
TEST(WindowGeometryTest, WindowOpensAtAComfortableWholeScale) {
  EXPECT_EQ(initialWindowScale(1920, 1080), 3);  // 960x720
  EXPECT_EQ(initialWindowScale(1920, 1040), 3);
  EXPECT_EQ(initialWindowScale(2560, 1440), 4);
  EXPECT_EQ(initialWindowScale(3840, 2160), 6);
  EXPECT_EQ(initialWindowScale(1366, 768), 2);
  EXPECT_EQ(initialWindowScale(640, 480), 1);
}

// Every source pixel shows as an unbroken run of pure output pixels, in
// order, and neighbours mix in at most `mixedPerBoundary` output pixels.
void expectCrisp(const std::vector<AxisTap>& taps, int sourceLength, int mixedPerBoundary) {
  // Output pixels are counted per source pixel: pure[i] shows i alone, mixed[i] blends i with i +
  // 1.
  std::vector<int> pure(static_cast<std::size_t>(sourceLength));
  std::vector<int> mixed(static_cast<std::size_t>(sourceLength));
  int previous = 0;
  for (const AxisTap& tap : taps) {
    // Source positions may repeat but never step back, which together with the pure count below
    // rules out skipped or reordered pixels.
    ASSERT_GE(tap.first, previous);
    previous = tap.first;
    if (tap.weight == 0) {
      ASSERT_EQ(tap.first, tap.second);
      ++pure[static_cast<std::size_t>(tap.first)];
    } else {
      ASSERT_EQ(tap.second, tap.first + 1);
      ASSERT_GT(tap.weight, 0);
      ASSERT_LT(tap.weight, 256);
      ++mixed[static_cast<std::size_t>(tap.first)];
    }
  }
  for (int index = 0; index < sourceLength; ++index) {
    EXPECT_GE(pure[static_cast<std::size_t>(index)], 1) << "source pixel " << index;
    EXPECT_LE(mixed[static_cast<std::size_t>(index)], mixedPerBoundary) << "after " << index;
  }
}

// One source pixel covers as little as 1.875 output pixels here (320 to 600), which still has to
// leave one of them pure.
TEST(WindowScalerTest, SharpScalingMixesOnlyAtPixelBoundaries) {
  for (const int target : {720, 933, 1080, 1000, 2160, 600}) {
    SCOPED_TRACE(target);
    expectCrisp(axisTaps(200, target, Scaling::sharp), 200, 1);
    expectCrisp(axisTaps(320, target, Scaling::sharp), 320, 1);
  }
  // Whole multiples need no mixing at all.
  for (const AxisTap& tap : axisTaps(320, 960, Scaling::sharp)) EXPECT_EQ(tap.weight, 0);
}

TEST(WindowScalerTest, NearestAndSquareScalingNeverMix) {
  expectCrisp(axisTaps(200, 720, Scaling::nearest), 200, 0);
  expectCrisp(axisTaps(320, 933, Scaling::nearest), 320, 0);
  // 1280 is four times 320, so outputs 0 to 3 take source 0 and output 1279 takes source 319.
  const std::vector<AxisTap> square = axisTaps(320, 1280, Scaling::square);
  for (int index = 0; index < 1280; ++index) {
    EXPECT_EQ(square[static_cast<std::size_t>(index)], (AxisTap{index / 4, index / 4, 0}));
  }
}

// Direct neighbours differ along both axes, so a picture shifted by one source pixel cannot pass
// for the right one.
RgbImage checkerboard(int widthPx, int heightPx) {
  RgbImage image{widthPx, heightPx, {}};
  for (int y = 0; y < heightPx; ++y) {
    for (int x = 0; x < widthPx; ++x) {
      image.pixels.push_back((x + y) % 2 == 0 ? Rgb{85, 255, 255} : Rgb{255, 85, 255});
    }
  }
  return image;
}

TEST(WindowScalerTest, RedrawingWhatChangedGivesTheWholePictureAnew) {
  // The rectangle is 933x700, about 2.9 by 3.5 output pixels per source pixel, so a changed pixel
  // also alters blended pixels at its edges, and a partial redraw must cover those too.
  const PixelRect rect = pictureRect(1250, 700, Scaling::sharp);
  const RgbImage before = checkerboard(320, 200);
  RgbImage after = before;
  // One pixel and a short run of a text row.
  after.pixels[50 * 320 + 7] = {0, 0, 0};
  for (int x = 100; x < 140; ++x) after.pixels[176 * 320 + x] = {255, 255, 255};

  FramePixels whole;
  clearFrame(whole, 1250, 700);
  drawScaled(after, nullptr, rect, Scaling::sharp, whole);

  FramePixels partial;
  clearFrame(partial, 1250, 700);
  // Without a previous image the whole rectangle is drawn and returned; the next call builds on
  // this frame.
  EXPECT_EQ(drawScaled(before, nullptr, rect, Scaling::sharp, partial), rect);
  const PixelRect redrawn = drawScaled(after, &before, rect, Scaling::sharp, partial);
  EXPECT_TRUE(partial.pixels == whole.pixels);
  // The bounding box of both changes, not the whole picture.
  EXPECT_LT(redrawn.heightPx, rect.heightPx * 3 / 4);
  EXPECT_LT(redrawn.widthPx, rect.widthPx / 2);

  // Identical images leave nothing to redraw, reported as a rectangle of zero width.
  EXPECT_EQ(drawScaled(after, &after, rect, Scaling::sharp, partial).widthPx, 0);
}

TEST(WindowScalerTest, PictureCentresShowTheirSourceColoursAndBarsStayBlack) {
  const RgbImage source = checkerboard(320, 200);
  FramePixels frame;
  clearFrame(frame, 1920, 1080);
  const PixelRect rect = pictureRect(1920, 1080, Scaling::sharp);
  drawScaled(source, nullptr, rect, Scaling::sharp, frame);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // The centre of source pixel x lies at (2x + 1) / 640 of the width, kept in integers: x = 0
      // gives 240 + 2 = 242. Blending stays at the boundaries, so the centre must hold the exact
      // colour.
      const int outX = rect.x + (2 * x + 1) * rect.widthPx / 640;
      const int outY = rect.y + (2 * y + 1) * rect.heightPx / 400;
      const Rgb& colour = source.pixels[static_cast<std::size_t>(y * 320 + x)];
      // Frame pixels are packed as opaque alpha, red, green and blue, from the highest byte down.
      const std::uint32_t expected = 0xFF000000u | (std::uint32_t{colour.red} << 16) |
                                     (std::uint32_t{colour.green} << 8) | colour.blue;
      ASSERT_EQ(frame.pixels[static_cast<std::size_t>(outY * 1920 + outX)], expected)
          << x << "," << y;
    }
  }
  // Columns 239 and 1680 are the first ones outside the picture, where a draw one pixel too wide
  // would show.
  EXPECT_EQ(frame.pixels[540 * 1920 + rect.x - 1], 0xFF000000u);
  EXPECT_EQ(frame.pixels[540 * 1920 + rect.x + rect.widthPx], 0xFF000000u);
}

}  // namespace
}  // namespace dalmoret
