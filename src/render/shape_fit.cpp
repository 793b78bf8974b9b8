// SPDX-License-Identifier: MIT
#include "render/shape_fit.hpp"

namespace dalmoret {

// Keeps one side of the output whole and derives the other from the shape, so margins appear on
// one axis only.
PixelRect fitShape(int outputWidthPx, int outputHeightPx, int shapeWidth, int shapeHeight) {
  int widthPx = outputWidthPx;
  int heightPx = outputHeightPx;
  // Cross-multiplied to compare ratios without division: 1920x1080 at 4:3 gives 5760 > 4320, so
  // the width shrinks to 1440.
  if (outputWidthPx * shapeHeight > outputHeightPx * shapeWidth) {
    widthPx = (outputHeightPx * shapeWidth + shapeHeight / 2) / shapeHeight;
  } else {
    heightPx = (outputWidthPx * shapeHeight + shapeWidth / 2) / shapeWidth;
  }
  return {(outputWidthPx - widthPx) / 2, (outputHeightPx - heightPx) / 2, widthPx, heightPx};
}

}  // namespace dalmoret
