// SPDX-License-Identifier: MIT
#include "render/window_geometry.hpp"

#include <algorithm>

#include "host/host.hpp"

namespace dalmoret {
namespace {

// Computes, from sizes alone, where the picture lies in an output and how large the window opens;
// the two functions are independent. Division rounds down, so a scale counts full multiples only.
constexpr int kSquareShapeWidth = 16;
constexpr int kSquareShapeHeight = 10;
constexpr int kWindowBaseWidthPx = 320;
constexpr int kWindowBaseHeightPx = 240;

}  // namespace

PixelRect pictureRect(int outputWidthPx, int outputHeightPx, Scaling scaling) {
  outputWidthPx = std::max(outputWidthPx, 1);
  outputHeightPx = std::max(outputHeightPx, 1);
  if (scaling != Scaling::square) {
    return fitShape(outputWidthPx, outputHeightPx, kScreenShapeWidth, kScreenShapeHeight);
  }
  // 1000x700 gives scale 3 both ways: a 960x600 picture at 20, 50.
  const int scale = std::min(outputWidthPx / kScreenWidthPx, outputHeightPx / kScreenHeightPx);
  if (scale < 1) {
    return fitShape(outputWidthPx, outputHeightPx, kSquareShapeWidth, kSquareShapeHeight);
  }
  const int widthPx = kScreenWidthPx * scale;
  const int heightPx = kScreenHeightPx * scale;
  return {(outputWidthPx - widthPx) / 2, (outputHeightPx - heightPx) / 2, widthPx, heightPx};
}

int initialWindowScale(int usableWidthPx, int usableHeightPx) {
  // A usable 1920x1080 gives 4 by width and 3 by height, so the window opens at 3.
  const int byWidth = usableWidthPx * 3 / 4 / kWindowBaseWidthPx;
  const int byHeight = usableHeightPx * 3 / 4 / kWindowBaseHeightPx;
  return std::max(1, std::min(byWidth, byHeight));
}

}  // namespace dalmoret
