// SPDX-License-Identifier: MIT
#include "screen/graphics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "runtime/run_error.hpp"
#include "support/run_error_of.hpp"

namespace dalmoret {
namespace {

using support::runErrorOf;

using Pixels = std::set<std::pair<int, int>>;

// The screen is stored row by row, 320 pixels to a row, so (10, 10) is index 3210. No bounds are
// checked here: x must be 0 to 319 and y 0 to 199, or the index means another pixel or none.
int pixel(int x, int y) { return screenState().pixels[static_cast<std::size_t>(y * 320 + x)]; }

// Writes the pixel directly, so the colour is not folded and the last point stays where it was,
// unlike with plotPoint.
void setPixel(int x, int y, int colour) {
  screenState().pixels[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(colour);
}

// Every pixel that is not colour 0.
Pixels inkedPixels() {
  Pixels inked;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (pixel(x, y) != 0) inked.insert({x, y});
    }
  }
  return inked;
}

// The result is not clipped: coordinates may leave the screen, and a caller that compares with
// drawn pixels must drop those itself.
Pixels shifted(const Pixels& pixels, int dx, int dy) {
  Pixels moved;
  for (auto [x, y] : pixels) moved.insert({x + dx, y + dy});
  return moved;
}

class GraphicsTest : public ::testing::Test {
 protected:
  // The screen state lives outside the fixture and outlasts a test, so each one starts by
  // selecting mode 1. Tests with several cases select it again to get blank pixels in between.
  void SetUp() override { setScreenMode(1); }
};

TEST(PixelOf, RoundsTiesToEvenAndKeepsLow16BitsSigned) {
  struct Case {
    float value;
    int pixel;
  } cases[] = {
      {10.5f, 10},         {11.5f, 12},           {-0.5f, 0},
      {-1.5f, -2},         {0.49999997f, 0},      {65546.0f, 10},
      {32767.0f, 32767},   {32768.0f, -32768},    {-32769.0f, 32767},
      {-2147483648.0f, 0}, {2147483520.0f, -128},
  };
  // 65546 is 65536 + 10 and keeps 10, while 32768 has only the sign bit of the low 16 and becomes
  // -32768. The value just under a half guards against rounding by adding 0.5 in single precision,
  // where the sum would already become 1.
  for (const Case& c : cases) {
    EXPECT_EQ(pixelOf({c.value, 0}).x, c.pixel) << c.value;
    EXPECT_EQ(pixelOf({0, c.value}).y, c.pixel) << c.value;
  }
}

TEST(PixelOf, BeyondSigned32BitsIsError6) {
  const float inf = std::numeric_limits<float>::infinity();
  // The first two values are the nearest singles outside the signed 32-bit range: 2^31 itself, and
  // -2^31 - 256, as singles there are 256 apart.
  for (float value :
       {2147483648.0f, -2147483904.0f, 1e20f, inf, -inf, std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(runErrorOf([&] { pixelOf({value, 0}); }), 6) << value;
    EXPECT_EQ(runErrorOf([&] { pixelOf({0, value}); }), 6) << value;
  }
}

TEST(FoldColour, LowEightBitsAboveThreeMeanThree) {
  std::pair<int, int> cases[] = {{0, 0},   {1, 1},   {3, 3},  {4, 3},    {255, 3},
                                 {256, 0}, {257, 1}, {-1, 3}, {-256, 0}, {1000, 3}};
  // The low byte is taken before the limit is applied: 257 leaves 1, -1 leaves 255 and so 3, and
  // 1000 leaves 232 and so 3.
  for (auto [colour, folded] : cases) EXPECT_EQ(foldColour(colour), folded) << colour;
}

TEST_F(GraphicsTest, PlotPointRoundsStoresAndDrawsFoldedColour) {
  // Row 65546 wraps to 10, column 10.5 ties to the even 10, and colour 4 folds to 3.
  plotPoint({10.5f, 65546.0f}, 4);
  EXPECT_EQ(inkedPixels(), (Pixels{{10, 10}}));
  EXPECT_EQ(pixel(10, 10), 3);
  EXPECT_EQ(screenState().lastPoint, (PixelPosition{10, 10}));

  // Colour 256 folds to 0, so this plot erases the pixel set before.
  plotPoint({10, 10}, 256);
  EXPECT_TRUE(inkedPixels().empty());
}

TEST_F(GraphicsTest, LinesSetTheSamePixelsEitherWay) {
  struct Case {
    Point from;
    Point to;
    Pixels expected;
  } cases[] = {
      {{0, 0}, {4, 1}, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {{0, 0}, {1, 4}, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {{0, 4}, {4, 3}, {{0, 4}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}},
      {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {{7, 7}, {7, 7}, {{7, 7}}},
      {{2, 5}, {6, 5}, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}},
      {{9, 3}, {9, 0}, {{9, 0}, {9, 1}, {9, 2}, {9, 3}}},
      // Eight columns for two rows: the row steps once the line is a quarter
      // pixel past it, at columns 1 and 5.
      {{0, 0}, {8, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 2}}},
  };
  // Equal pixels in both directions are not a matter of course. From (0, 0) to (4, 1) the row
  // steps at column 1, a quarter pixel past it. The same rule applied from (4, 1) would step at
  // column 3 and set (3, 0), so the drawing has to run from a fixed end.
  for (const Case& c : cases) {
    setScreenMode(1);
    drawLine(c.from, c.to, 2);
    EXPECT_EQ(inkedPixels(), c.expected) << c.from.x << "," << c.from.y;
    // The last point follows the end the caller named, whichever end the pixels are drawn from.
    EXPECT_EQ(screenState().lastPoint, pixelOf(c.to));
    setScreenMode(1);
    drawLine(c.to, c.from, 2);
    EXPECT_EQ(inkedPixels(), c.expected) << "reversed " << c.from.x << "," << c.from.y;
  }
}

TEST_F(GraphicsTest, LineEndsOffScreenAreClipped) {
  // Both ends left of the screen: nothing drawn, the end point remains.
  drawLine({-30, 10}, {-5, 150}, 1);
  EXPECT_TRUE(inkedPixels().empty());
  EXPECT_EQ(screenState().lastPoint, (PixelPosition{-5, 150}));

  // Lines across the screen and the ends they are clipped to. The start end
  // moves first, each onto the left or right edge before the top or bottom.
  struct Case {
    Point from;
    Point to;
    // The third case depends on the order of edges. Moving (-15, -14) to column 0 gives row -3.53,
    // rounded to -4; from there row 0 is met at column 5.72, so 6. Going straight to row 0 would
    // give column 5.
    Point clippedFrom;
    // The far end is clipped against the start already moved. In the second case the line from (0,
    // 11) to (334, 0) has row 0.49 at column 319, which rounds to 0. The unclipped line would have
    // 0.503 there and give row 1.
    Point clippedTo;
  } cases[] = {
      {{-20, 50}, {340, 150}, {0, 56}, {319, 144}},
      {{-24, 12}, {334, 0}, {0, 11}, {319, 0}},
      {{-15, -14}, {313, 215}, {6, 0}, {290, 199}},
  };
  for (const Case& c : cases) {
    setScreenMode(1);
    drawLine(c.from, c.to, 1);
    Pixels crossing = inkedPixels();
    EXPECT_TRUE(
        crossing.count({static_cast<int>(c.clippedFrom.x), static_cast<int>(c.clippedFrom.y)}));
    setScreenMode(1);
    // Drawing between the rounded ends must give the same pixels, since the slope is taken anew
    // from them. The visible part of the ideal line could differ.
    drawLine(c.clippedFrom, c.clippedTo, 1);
    EXPECT_EQ(crossing, inkedPixels()) << c.from.x << "," << c.from.y;
  }

  // The moved coordinate rounds halves away from zero: +0.5 and -0.5.
  setScreenMode(1);
  drawLine({-1, 0}, {1, 1}, 1);
  EXPECT_EQ(inkedPixels(), (Pixels{{0, 1}, {1, 1}}));
  setScreenMode(1);
  // It is the change that is rounded, not the resulting row: -0.5 becomes -1 and 2 - 1 gives row
  // 1. Rounding the row 1.5 itself away from zero would give 2.
  drawLine({-1, 2}, {1, 1}, 1);
  EXPECT_EQ(inkedPixels(), (Pixels{{0, 1}, {1, 1}}));
}

TEST_F(GraphicsTest, LineFromAPointOffTheRightEdge) {
  // Column 320 in row 0 would have the index of pixel (0, 1), so the point must be dropped before
  // it is stored. The last point keeps the position off the screen, unclipped.
  plotPoint({320, 0}, 3);
  EXPECT_TRUE(inkedPixels().empty());
  EXPECT_EQ(screenState().lastPoint, (PixelPosition{320, 0}));
  drawLineFromLastPoint({300, 0}, 3);
  Pixels expected;
  for (int x = 300; x <= 319; ++x) expected.insert({x, 0});
  EXPECT_EQ(inkedPixels(), expected);
  EXPECT_EQ(screenState().lastPoint, (PixelPosition{300, 0}));
}

TEST_F(GraphicsTest, FailedEndPointLeavesTheStartAsLastPoint) {
  // The start converts and is stored first. Then 3e9 exceeds signed 32 bits and raises the error
  // before any pixel is drawn.
  EXPECT_EQ(runErrorOf([] { drawLine({5, 5}, {3e9f, 0}, 1); }), 6);
  EXPECT_TRUE(inkedPixels().empty());
  EXPECT_EQ(screenState().lastPoint, (PixelPosition{5, 5}));
}

TEST_F(GraphicsTest, BoxIsTheOutlineWhicheverCornerComesFirst) {
  drawBox({16, 60}, {295, 124}, 1);
  Pixels forward = inkedPixels();
  EXPECT_EQ(screenState().lastPoint, (PixelPosition{295, 124}));
  // The sides span 295 - 16 + 1 = 280 columns and 124 - 60 + 1 = 65 rows. Each corner belongs to
  // two sides, hence the 4 taken off: 686 pixels.
  EXPECT_EQ(forward.size(), 2u * 280 + 2u * 65 - 4);
  EXPECT_TRUE(forward.count({16, 60}) && forward.count({295, 124}) && forward.count({16, 124}));
  EXPECT_FALSE(forward.count({100, 100}));

  setScreenMode(1);
  // Plotting in colour 0 on a blank screen moves the last point without leaving a mark.
  plotPoint({295, 124}, 0);
  drawBoxFromLastPoint({16, 60}, 1);
  EXPECT_EQ(inkedPixels(), forward);
  EXPECT_EQ(screenState().lastPoint, (PixelPosition{16, 60}));
}

TEST_F(GraphicsTest, BoxSidesAreClippedOneByOne) {
  drawBox({-5, -5}, {3, 2}, 2);
  // The top and left sides lie wholly off the screen and vanish. They are not pulled to the edge,
  // so row 0 and column 0 hold only pixels of the other two sides.
  EXPECT_EQ(inkedPixels(), (Pixels{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {3, 0}, {3, 1}}));
}

TEST_F(GraphicsTest, SmallCirclesAboutTheCentre) {
  const Pixels centre{{160, 100}};
  const Pixels radius1{{159, 100}, {161, 100}, {160, 99}, {160, 101}};
  // r = 2: vertical radius scale(2) = 2, and scale(1) = 1.
  const Pixels radius2 = shifted({{0, 2},
                                  {0, -2},
                                  {2, 0},
                                  {-2, 0},
                                  {1, 2},
                                  {-1, 2},
                                  {1, -2},
                                  {-1, -2},
                                  {2, 1},
                                  {-2, 1},
                                  {2, -1},
                                  {-2, -1}},
                                 160, 100);
  struct Case {
    float radius;
    const Pixels& expected;
  } cases[] = {{0, centre},     {0.5f, centre}, {1, radius1},
               {1.5f, radius2}, {2, radius2},   {2.5f, radius2}};
  // The radius is rounded with ties to even before drawing: 0.5 becomes 0 and leaves the centre
  // alone, while 1.5 and 2.5 both become 2.
  for (const Case& c : cases) {
    setScreenMode(1);
    drawCircle({160, 100}, c.radius, 1);
    EXPECT_EQ(inkedPixels(), c.expected) << c.radius;
    EXPECT_EQ(screenState().lastPoint, (PixelPosition{160, 100}));
  }
}

TEST_F(GraphicsTest, CircleOfRadius10IsShrunkVertically) {
  drawCircle({160, 100}, 10, 2);
  Pixels circle = inkedPixels();
  int left = 320, right = -1, top = 200, bottom = -1;
  for (auto [x, y] : circle) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  // The sides lie the full 10 pixels from the centre, but top and bottom only 8.
  EXPECT_EQ(left, 150);
  EXPECT_EQ(right, 170);
  EXPECT_EQ(top, 92);
  EXPECT_EQ(bottom, 108);
  EXPECT_TRUE(circle.count({150, 100}) && circle.count({170, 100}));
  EXPECT_TRUE(circle.count({160, 92}) && circle.count({160, 108}));
  EXPECT_FALSE(circle.count({160, 100}));
  // Symmetric about both axes through the centre.
  for (auto [x, y] : circle) {
    // Mirroring about column 160 maps x to 2 * 160 - x, and about row 100 maps y to 2 * 100 - y.
    EXPECT_TRUE(circle.count({320 - x, y}) && circle.count({x, 200 - y})) << x << "," << y;
  }
}

TEST_F(GraphicsTest, CirclePastTheEdgesDrawsOnlyItsPixelsOnScreen) {
  drawCircle({160, 100}, 30, 1);
  Pixels whole = inkedPixels();
  setScreenMode(1);
  drawCircle({0, 199}, 30, 1);
  Pixels cornered = inkedPixels();
  Pixels expected;
  // The shift carries the centre from (160, 100) to (0, 199). Circles lose single pixels at the
  // edges and, unlike lines, have no ends to move, so the rest must match the whole circle
  // exactly. With radius 30 only the left and bottom edges can cut it.
  for (auto [x, y] : shifted(whole, -160, 99)) {
    if (x >= 0 && y <= 199) expected.insert({x, y});
  }
  EXPECT_EQ(cornered, expected);

  // Wholly off the screen, and far larger than the screen.
  setScreenMode(1);
  drawCircle({-100, -100}, 20, 1);
  EXPECT_TRUE(inkedPixels().empty());
  EXPECT_EQ(screenState().lastPoint, (PixelPosition{-100, -100}));
  drawCircle({160, 100}, 32767, 1);
  EXPECT_TRUE(inkedPixels().empty());
  // No new screen mode is needed here, as the two circles before left the screen blank. The sides
  // fall on columns 160 - 150 and 160 + 150.
  drawCircle({160, 100}, 150, 1);
  EXPECT_EQ(pixel(10, 100), 1);
  EXPECT_EQ(pixel(310, 100), 1);
}

TEST_F(GraphicsTest, CircleArgumentErrors) {
  struct Case {
    float radius;
    int colour;
    int error;
  } cases[] = {
      {5, -2, 5},       {-1, 1, 5},    {-0.25f, 1, 5},    {1e10f, -2, 5},
      {32767.5f, 1, 6}, {1e10f, 1, 6}, {32766.5f, -1, 0},
  };
  // A bad sign or colour is found before the radius is converted: -0.25 gives 5 although it would
  // round to 0, and 1e10 with colour -2 gives 5, not 6. A radius of 32767.5 ties up to 32768,
  // beyond 16 bits, while 32766.5 ties down to 32766 and passes. Colour -1 is accepted.
  for (const Case& c : cases) {
    setScreenMode(1);
    EXPECT_EQ(runErrorOf([&] { drawCircle({20, 30}, c.radius, c.colour); }), c.error) << c.radius;
    // The centre is stored before the arguments are checked, so it becomes the last point even
    // when the call fails.
    EXPECT_EQ(screenState().lastPoint, (PixelPosition{20, 30}));
    if (c.error != 0) {
      EXPECT_TRUE(inkedPixels().empty());
    }
  }
}

// The reference region: every pixel reachable from the start through
// horizontal and vertical steps without crossing the colour.
std::vector<std::uint8_t> referenceFill(std::vector<std::uint8_t> pixels, int x0, int y0,
                                        int colour) {
  // The pixels came in by value, so this paints a copy and leaves the screen for floodFill to work
  // on.
  auto at = [&](int x, int y) -> std::uint8_t& {
    return pixels[static_cast<std::size_t>(y * 320 + x)];
  };
  if (at(x0, y0) == colour) return pixels;
  std::deque<std::pair<int, int>> open{{x0, y0}};
  // Pixels are painted when queued, not when taken out. The colour then doubles as the visited
  // mark, and no pixel enters the queue twice.
  at(x0, y0) = static_cast<std::uint8_t>(colour);
  while (!open.empty()) {
    auto [x, y] = open.front();
    open.pop_front();
    const std::pair<int, int> steps[] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (auto [nx, ny] : steps) {
      // The bounds must be tested before the colour: at(320, y) would read the first pixel of the
      // next row.
      if (nx < 0 || nx >= 320 || ny < 0 || ny >= 200 || at(nx, ny) == colour) continue;
      at(nx, ny) = static_cast<std::uint8_t>(colour);
      open.push_back({nx, ny});
    }
  }
  return pixels;
}

std::vector<std::uint8_t> currentPixels() {
  const auto& pixels = screenState().pixels;
  return {pixels.begin(), pixels.end()};
}

TEST_F(GraphicsTest, FillStaysInsideAClosedOutline) {
  // A diamond of diagonal lines: its corners touch only diagonally, and the
  // fill must not slip between them.
  drawLine({160, 80}, {180, 100}, 1);
  drawLine({180, 100}, {160, 120}, 1);
  drawLine({160, 120}, {140, 100}, 1);
  drawLine({140, 100}, {160, 80}, 1);
  setPixel(160, 100, 2);  // another colour inside is painted over
  // The start rounds to (160, 100), the pixel of colour 2.
  floodFill({160.4f, 99.6f}, 1);
  EXPECT_EQ(screenState().lastPoint, (PixelPosition{160, 100}));
  Pixels expected;
  for (int dy = -20; dy <= 20; ++dy) {
    for (int dx = -20; dx <= 20; ++dx) {
      // Points at a distance of exactly 20 are the outline itself, which already has the fill
      // colour and so belongs to the expected set.
      if (std::abs(dx) + std::abs(dy) <= 20) expected.insert({160 + dx, 100 + dy});
    }
  }
  EXPECT_EQ(inkedPixels(), expected);
  EXPECT_EQ(pixel(160, 100), 1);
}

TEST_F(GraphicsTest, FillRunsThroughAOnePixelGapToTheScreenEdges) {
  drawBox({100, 50}, {200, 150}, 1);
  // Opens the gap in the top side by painting one outline pixel back to 0.
  plotPoint({150, 50}, 0);
  plotPoint({10, 10}, 2);
  floodFill({150, 100}, 1);
  for (int y = 0; y < 200; ++y) {
    // Only colour 1 stops the fill, so the dot of colour 2 outside the box is painted as well and
    // the whole screen ends in one colour. The assertion ends the test at the first wrong pixel
    // instead of reporting up to 64000.
    for (int x = 0; x < 320; ++x) ASSERT_EQ(pixel(x, y), 1) << x << "," << y;
  }
}

TEST_F(GraphicsTest, FillOnItsOwnColourOrOffScreenChangesNothing) {
  drawCircle({100, 100}, 40, 2);
  auto before = currentPixels();
  // Column 60 is the leftmost pixel of the circle, 100 - 40, and already has the fill colour.
  floodFill({60, 100}, 2);
  EXPECT_EQ(currentPixels(), before);
  EXPECT_EQ(screenState().lastPoint, (PixelPosition{60, 100}));
  floodFill({-1, 100}, 3);
  // Row 200 is the first below the screen. The fill does nothing there, yet the last point still
  // moves.
  floodFill({100, 200}, 3);
  EXPECT_EQ(currentPixels(), before);
  EXPECT_EQ(screenState().lastPoint, (PixelPosition{100, 200}));
}

TEST_F(GraphicsTest, FillMatchesTheReachableRegionOnBusyScreens) {
  struct Scene {
    const char* name;
    std::function<int(int, int)> colourAt;
  };
  std::uint32_t seed = 12345;
  // Each call advances the shared seed, so the scene depends on asking for every pixel once and in
  // the same order. The noise differs between starts, but the fixed first seed makes every run
  // repeat it.
  auto noise = [&seed](int percent) {
    return [&seed, percent](int, int) {
      seed = seed * 1103515245u + 12345u;
      if (static_cast<int>((seed >> 16) % 100) < percent) return 1;
      return (seed >> 28) % 3 == 0 ? 2 : 0;  // colour 2 is painted over
    };
  };
  const Scene scenes[] = {
      {"dots", [](int x, int y) { return (x % 2 && y % 2) ? 1 : 0; }},
      {"comb", [](int x, int y) { return (y > 0 && x % 2) ? 1 : 0; }},
      {"serpentine",
       [](int x, int y) {
         // Even columns are open and odd ones are walls with a single gap, at the bottom for
         // column 1, at the top for column 3 and so on. The fill has to run the full height of
         // each corridor.
         if (x % 2 == 0) return 0;
         return (x / 2) % 2 == 0 ? (y == 199 ? 0 : 1) : (y == 0 ? 0 : 1);
       }},
      {"spiral rings",
       [](int x, int y) {
         // The ring number is the distance to the nearest edge, and odd rings are walls. Their
         // gaps alternate: ring 1 opens at column 160, ring 3 at row 100, so the way inward winds
         // around.
         int ring = std::min(std::min(x, 319 - x), std::min(y, 199 - y));
         bool gap = (ring / 2) % 2 == 0 ? x == 160 : y == 100;
         return ring % 2 == 1 && !gap ? 1 : 0;
       }},
      {"noise 20%", noise(20)},
      {"noise 35%", noise(35)},
      {"noise 45%", noise(45)},
  };
  // Some starts fall on a wall, such as (7, 123) in the dots and the comb, where the fill must
  // change nothing.
  const std::pair<int, int> starts[] = {{0, 0}, {160, 100}, {319, 199}, {7, 123}};
  for (const Scene& scene : scenes) {
    for (auto [x, y] : starts) {
      setScreenMode(1);
      for (int py = 0; py < 200; ++py) {
        for (int px = 0; px < 320; ++px) setPixel(px, py, scene.colourAt(px, py));
      }
      // The reference has to be computed first, from the same pixels that floodFill is about to
      // change.
      auto expected = referenceFill(currentPixels(), x, y, 1);
      floodFill({static_cast<float>(x), static_cast<float>(y)}, 1);
      EXPECT_EQ(currentPixels(), expected) << scene.name << " from " << x << "," << y;
    }
  }
}

TEST_F(GraphicsTest, LineWithoutStartBeginsAtTheCentreAfterClearScreen) {
  // Leaves the last point at (20, 20), so the test would notice if clearScreen did not move it to
  // the centre.
  drawLine({10, 10}, {20, 20}, 1);
  clearScreen();
  EXPECT_EQ(screenState().lastPoint, (PixelPosition{160, 100}));
  drawLineFromLastPoint({160, 97}, 1);
  EXPECT_EQ(inkedPixels(), (Pixels{{160, 97}, {160, 98}, {160, 99}, {160, 100}}));
}

}  // namespace
}  // namespace dalmoret
