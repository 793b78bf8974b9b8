// SPDX-License-Identifier: MIT
#pragma once

// Where the screen goes inside the window, in output pixels. Pure arithmetic,
// so it is tested without a display.

#include "render/shape_fit.hpp"

namespace dalmoret {

enum class Scaling {
  // Whole-number nearest-neighbour enlargement into an intermediate picture
  // at least as large as the target, then linear to the exact 4:3
  // rectangle: crisp at every size.
  sharp,
  // Nearest-neighbour straight to the 4:3 rectangle.
  nearest,
  // Square pixels at the largest whole-number scale.
  square,
};

// The rectangle the 320x200 screen (and the text screen, in the same place)
// fills in an output of the given size, centred, the rest being black bars:
// the largest 4:3 rectangle, or for Scaling::square the largest whole-number
// multiple of 320x200 (the largest 16:10 rectangle when not even 1x fits).
PixelRect pictureRect(int outputWidthPx, int outputHeightPx, Scaling scaling);

// The whole-number scale of 320x240 (4:3) the window opens at: the largest
// that takes at most three quarters of the usable desktop each way, at least
// 1. Square pixels open at the same scale of 320x200.
int initialWindowScale(int usableWidthPx, int usableHeightPx);

}  // namespace dalmoret
