// SPDX-License-Identifier: MIT
#include "render/aspect_fit.hpp"

namespace dalmoret {

// Fits the aspect ratio into the output and centres it: for 4:3 in 1000x600, 3000 > 2400 keeps the
// height, and the width becomes (2400 + 1) / 3 = 800, at x 100.
PixelRect fitAspect(int outputWidthPx, int outputHeightPx, int aspectWidth, int aspectHeight) {
  int widthPx = outputWidthPx;
  int heightPx = outputHeightPx;
  if (outputWidthPx * aspectHeight > outputHeightPx * aspectWidth) {
    widthPx = (outputHeightPx * aspectWidth + aspectHeight / 2) / aspectHeight;
  } else {
    heightPx = (outputWidthPx * aspectHeight + aspectWidth / 2) / aspectWidth;
  }
  return {(outputWidthPx - widthPx) / 2, (outputHeightPx - heightPx) / 2, widthPx, heightPx};
}

}  // namespace dalmoret
