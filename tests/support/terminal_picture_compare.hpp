// SPDX-License-Identifier: MIT
#pragma once

// Compares what a terminal showed with the headless host's picture of the
// same screen. A terminal may scale the screen to any size and shows colours
// as precisely as its protocol allows (sixel colours are whole percents), so
// each logical pixel is read at its centre and taken as the nearest of the
// sixteen screen colours.

#include <algorithm>
#include <array>
#include <cstdint>
#include <sstream>
#include <string>

#include "host/cga_palette.hpp"
#include "hosts/headless/png_file.hpp"

namespace dalmoret::terminal_picture {

inline Rgb nearestStandardColour(Rgb colour) {
  const auto distance = [&](Rgb other) {
    const int red = colour.red - other.red;
    const int green = colour.green - other.green;
    const int blue = colour.blue - other.blue;
    return red * red + green * green + blue * blue;
  };
  Rgb nearest = kCgaColours[0];
  for (const Rgb candidate : kCgaColours) {
    if (distance(candidate) < distance(nearest)) nearest = candidate;
  }
  return nearest;
}

struct Area {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The smallest area holding every pixel that is not black within the
// tallest band of rows that each hold one: the screen, when it lies on black
// and its own edges are not black. A line of text apart from it, such as the
// host's hint under the picture, is left out.
inline Area areaNotBlack(const RgbImage& image) {
  const auto shows = [&](int x, int y) {
    const Rgb pixel = image.pixels[static_cast<std::size_t>(y * image.widthPx + x)];
    return nearestStandardColour(pixel) != kCgaColours[0];
  };
  int bandTop = 0, bandHeight = 0;
  for (int y = 0, runTop = 0; y <= image.heightPx; ++y) {
    bool rowShows = false;
    for (int x = 0; y < image.heightPx && x < image.widthPx && !rowShows; ++x)
      rowShows = shows(x, y);
    if (rowShows) continue;
    if (y - runTop > bandHeight) {
      bandTop = runTop;
      bandHeight = y - runTop;
    }
    runTop = y + 1;
  }
  int left = image.widthPx, right = -1;
  for (int y = bandTop; y < bandTop + bandHeight; ++y) {
    for (int x = 0; x < image.widthPx; ++x) {
      if (!shows(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  if (right < 0) return {};
  return {left, bandTop, right - left + 1, bandHeight};
}

struct Comparison {
  int checked = 0;
  int wrong = 0;
  std::string firstWrong;  // empty when none
};

// Every pixel of `expected` against the pixel at its centre in `area` of
// `shown`, but those of text row `skippedRow` (from 1; 0 for none), where
// the key prompt blinks.
inline Comparison compareAtCentres(const RgbImage& expected, const RgbImage& shown, Area area,
                                   int skippedRow = 0) {
  Comparison result;
  if (area.width <= 0 || area.height <= 0) {
    result.wrong = 1;
    result.firstWrong = "nothing but black is shown";
    return result;
  }
  for (int y = 0; y < expected.heightPx; ++y) {
    if (y / 8 + 1 == skippedRow) continue;
    for (int x = 0; x < expected.widthPx; ++x) {
      const int shownX =
          area.left + static_cast<int>((2LL * x + 1) * area.width / (2LL * expected.widthPx));
      const int shownY =
          area.top + static_cast<int>((2LL * y + 1) * area.height / (2LL * expected.heightPx));
      const Rgb want = expected.pixels[static_cast<std::size_t>(y * expected.widthPx + x)];
      const Rgb got = shown.pixels[static_cast<std::size_t>(shownY * shown.widthPx + shownX)];
      ++result.checked;
      if (nearestStandardColour(got) == want) continue;
      if (result.wrong++ == 0) {
        std::ostringstream text;
        text << "pixel " << x << "," << y << " (shown at " << shownX << "," << shownY << ") is "
             << int{got.red} << "," << int{got.green} << "," << int{got.blue} << ", not "
             << int{want.red} << "," << int{want.green} << "," << int{want.blue};
        result.firstWrong = text.str();
      }
    }
  }
  return result;
}

}  // namespace dalmoret::terminal_picture
