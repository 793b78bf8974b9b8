// SPDX-License-Identifier: MIT
#include "picture/picture.hpp"

#include "picture/picture_reader.hpp"
#include "runtime/number.hpp"
#include "screen/graphics.hpp"
#include "screen/screen.hpp"

namespace dalmoret {
namespace {

struct Offsets {
  float dx = 0;
  float dy = 0;
};

// The stored value at `position`; positions past the store read 0, so a
// record near the end takes 0 for its missing operands.
float valueAt(const PictureStore& store, int position) {
  return position <= kPictureLastPosition ? store[static_cast<std::size_t>(position)] : 0.0f;
}

void runRecords(const PictureStore& store, int n, Offsets offsets, bool pauseBeforeRecords) {
  float currentColour = 3;
  const auto colour = [&currentColour] { return roundToInt(currentColour); };
  int p = 2;
  while (p <= n) {
    if (pauseBeforeRecords) drawingPause();
    const float code = valueAt(store, p);
    const float x = valueAt(store, p + 1);
    const float y = valueAt(store, p + 2);
    const float r = valueAt(store, p + 3);
    const Point at{x + offsets.dx, y + offsets.dy};
    if (code == 1) {
      plotPoint(at, colour());
      // The opening point also sets the pixel at its unshifted x to the
      // background, and the pen stays there.
      if (p == 2) plotPoint(Point{x, y + offsets.dy}, 0);
      p += 3;
    } else if (code == 2) {
      drawLineFromLastPoint(at, colour());
      p += 3;
    } else if (code == 3) {
      drawCircle(at, r, colour());
      p += 4;
    } else if (code == 4) {
      drawBoxFromLastPoint(at, colour());
      p += 3;
    } else if (code == 5) {
      floodFill(at, colour());
      p += 3;
    } else if (code == 6) {
      currentColour = x;
      p += 2;
    } else if (code == 7) {
      setPalette(roundToInt(x));
      p += 2;
    } else {
      p += 2;
    }
  }
}

}  // namespace

PictureOutcome drawPicture(const Text& fileName, float pictureMode) {
  Offsets offsets;
  if (pictureMode == 1) offsets = Offsets{0, 20};
  if (pictureMode == 2) offsets = Offsets{20, 18};

  PictureStore store{};
  int n = 0;
  {
    ReadableFile file = openPictureFile(fileName);
    PictureNumberReader reader(file);
    n = loadPictureValues(reader, store);
  }

  if (store[1] != 1.0f) return PictureOutcome::notAPicture;
  runRecords(store, n, offsets, pictureMode == 1);
  return PictureOutcome::drawn;
}

}  // namespace dalmoret
