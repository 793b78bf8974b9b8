/*
 * Works out where the picture goes in the output and how large a new window starts, in integer
 * arithmetic on the sizes passed in, with no state kept between calls.
 */
#include "hosts/window/window_geometry.hpp"

#include <algorithm>

#include "host/host.hpp"

namespace dalmoret {
namespace {

constexpr int kAspectWidth = 4;
constexpr int kAspectHeight = 3;
constexpr int kSquareAspectWidth = 16;
constexpr int kSquareAspectHeight = 10;
constexpr int kWindowBaseWidth = 320;
constexpr int kWindowBaseHeight = 240;

// The largest rectangle of the given aspect in the output, centred.
PixelRect fitAspect(int outputWidthPx, int outputHeightPx, int aspectWidth, int aspectHeight) {
  int width = outputWidthPx;
  int height = outputHeightPx;
  // Cross-multiplying compares the aspects without division. At 1920x1080 and 4:3, 5760 exceeds
  // 4320, so the height limits: width 1440, left margin 240.
  if (outputWidthPx * aspectHeight > outputHeightPx * aspectWidth) {
    width = (outputHeightPx * aspectWidth + aspectHeight / 2) / aspectHeight;
  } else {
    height = (outputWidthPx * aspectHeight + aspectWidth / 2) / aspectWidth;
  }
  return {(outputWidthPx - width) / 2, (outputHeightPx - height) / 2, width, height};
}

}  // namespace

PixelRect pictureRect(int outputWidthPx, int outputHeightPx, Scaling scaling) {
  // Sizes below one count as one, so the rounding in fitAspect leaves neither side at zero.
  outputWidthPx = std::max(outputWidthPx, 1);
  outputHeightPx = std::max(outputHeightPx, 1);
  if (scaling != Scaling::square) {
    return fitAspect(outputWidthPx, outputHeightPx, kAspectWidth, kAspectHeight);
  }
  const int scale = std::min(outputWidthPx / kScreenWidthPx, outputHeightPx / kScreenHeightPx);
  // An output smaller than the screen in either direction gives scale 0, an empty rectangle, so
  // the picture is shrunk by aspect instead.
  if (scale < 1) {
    return fitAspect(outputWidthPx, outputHeightPx, kSquareAspectWidth, kSquareAspectHeight);
  }
  const int width = kScreenWidthPx * scale;
  const int height = kScreenHeightPx * scale;
  return {(outputWidthPx - width) / 2, (outputHeightPx - height) / 2, width, height};
}

int initialWindowScale(int usableWidth, int usableHeight) {
  // Three quarters of 1920x1080 is 1440x810, which gives 4 by width and 3 by height, so 3.
  const int byWidth = usableWidth * 3 / 4 / kWindowBaseWidth;
  const int byHeight = usableHeight * 3 / 4 / kWindowBaseHeight;
  return std::max(1, std::min(byWidth, byHeight));
}

}  // namespace dalmoret
