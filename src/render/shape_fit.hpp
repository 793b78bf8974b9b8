// SPDX-License-Identifier: MIT
#pragma once

// Where the screen goes on an output of any size: the 4:3 fitting every host
// that sizes the picture itself uses.

namespace dalmoret {

struct PixelRect {
  int x;
  int y;
  int widthPx;
  int heightPx;
  bool operator==(const PixelRect&) const = default;
};

// The shape the 320x200 screen is shown in: 4:3, its pixels taller than wide.
constexpr int kScreenShapeWidth = 4;
constexpr int kScreenShapeHeight = 3;

// The largest rectangle of the shape shapeWidth:shapeHeight in an output
// of the given size, its other side rounded to the nearest pixel, centred
// (the odd pixel left over goes right or below).
PixelRect fitShape(int outputWidthPx, int outputHeightPx, int shapeWidth, int shapeHeight);

}  // namespace dalmoret
