// SPDX-License-Identifier: MIT
#pragma once

// Where the screen goes on a display: the 4:3 fitting every host with a
// display of its own size uses.

namespace dalmoret {

struct PixelRect {
  int x;
  int y;
  int widthPx;
  int heightPx;
  bool operator==(const PixelRect&) const = default;
};

// The screen's shape on a display of the time: 4:3, whatever its pixels.
constexpr int kScreenAspectWidth = 4;
constexpr int kScreenAspectHeight = 3;

// The largest rectangle of the aspect aspectWidth:aspectHeight in an output
// of the given size, its other side rounded to the nearest pixel, centred
// (the odd pixel left over goes right or below).
PixelRect fitAspect(int outputWidthPx, int outputHeightPx, int aspectWidth, int aspectHeight);

}  // namespace dalmoret
