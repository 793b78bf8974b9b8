// SPDX-License-Identifier: MIT
#pragma once

// Scales the screen picture into the window's pixels on the processor: only
// the part that changed is redrawn, so a blinking prompt or a typed digit
// costs a few thousand pixels, not a whole frame. Pure, so it is tested
// without a display.

#include <cstdint>
#include <vector>

#include "host/host.hpp"
#include "render/screen_pixels.hpp"
#include "render/window_geometry.hpp"

namespace dalmoret {

// Where one output pixel of an axis takes its colour: from source pixel
// `first`, mixed with `second` by `weight` (0 to 256, the share of second).
struct AxisTap {
  int first;
  int second;
  int weight;
  bool operator==(const AxisTap&) const = default;
};

// One tap per output pixel along an axis of `targetLength` pixels showing
// `sourceLength` source pixels. Scaling::nearest takes the nearest source
// pixel alone. The others enlarge with nearest-neighbour by the smallest
// whole number that reaches the target, then reduce linearly to it, so at
// most one output pixel on each boundary between two source pixels mixes
// them (none when the target is a whole multiple, as with square pixels).
std::vector<AxisTap> axisTaps(int sourceLength, int targetLength, Scaling scaling);

// The window's pixels, 0xAARRGGBB, row by row.
struct FramePixels {
  int widthPx = 0;
  int heightPx = 0;
  std::vector<std::uint32_t> pixels;
};

// Makes `frame` the given size, all black.
void clearFrame(FramePixels& frame, int widthPx, int heightPx);

// Draws `source` into `rect` of `frame` (a rect that fits in the frame).
// With `shown`, the picture drawn there last time at the same size, only the
// output pixels whose source pixels differ are drawn. Returns the rectangle
// of the frame that was drawn (width 0 when nothing changed).
PixelRect drawScaled(const RgbImage& source, const RgbImage* shown, const PixelRect& rect,
                     Scaling scaling, FramePixels& frame);

}  // namespace dalmoret
