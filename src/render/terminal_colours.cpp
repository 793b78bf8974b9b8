// SPDX-License-Identifier: MIT
#include "render/terminal_colours.hpp"

#include <algorithm>
#include <cstdlib>

#include "host/cga_palette.hpp"
#include "render/terminal_cells.hpp"

namespace dalmoret {
namespace {

// Turns RGB colours into terminal colour numbers and escape parameters, and reduces a block's four
// colour numbers to two. Whole colours are compared by squared RGB distance, without a root since
// only the order matters. appendColour picks the conversion for the depth; twoMostFrequent chooses
// the pair, and showsAs sorts the remaining colours towards one of the two.
int squaredDistance(Rgb a, int red, int green, int blue) {
  const int dr = a.red - red;
  const int dg = a.green - green;
  const int db = a.blue - blue;
  return dr * dr + dg * dg + db * db;
}

int squaredDistance(Rgb a, Rgb b) { return squaredDistance(a, b.red, b.green, b.blue); }

}  // namespace

int colourIndex256(Rgb colour) {
  constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};
  // Each channel can be matched alone because the squared distance is a sum over the channels. On
  // a tie the lower level stays.
  const auto nearestLevel = [&](int value) {
    int best = 0;
    for (int index = 1; index < 6; ++index) {
      if (std::abs(kCubeLevels[static_cast<std::size_t>(index)] - value) <
          std::abs(kCubeLevels[static_cast<std::size_t>(best)] - value)) {
        best = index;
      }
    }
    return best;
  };
  const int red = nearestLevel(colour.red);
  const int green = nearestLevel(colour.green);
  const int blue = nearestLevel(colour.blue);
  const int cubeDistance = squaredDistance(colour, kCubeLevels[static_cast<std::size_t>(red)],
                                           kCubeLevels[static_cast<std::size_t>(green)],
                                           kCubeLevels[static_cast<std::size_t>(blue)]);
  // The grey ramp 232-255 runs from 8 to 238 in steps of 10.
  const int average = (colour.red + colour.green + colour.blue) / 3;
  // Adding 5 rounds to the nearest step: an average of 85 gives 82 / 10 = 8, the grey 88. White
  // would give 25, so the clamp holds it at the last step.
  const int step = std::clamp((average - 8 + 5) / 10, 0, 23);
  const int grey = 8 + 10 * step;
  if (squaredDistance(colour, grey, grey, grey) < cubeDistance) return 232 + step;
  return 16 + 36 * red + 6 * green + blue;
}

int ansiColourOf(Rgb colour) {
  int nearest = 0;
  for (int number = 1; number < 16; ++number) {
    if (squaredDistance(colour, kCgaColours[static_cast<std::size_t>(number)]) <
        squaredDistance(colour, kCgaColours[static_cast<std::size_t>(nearest)])) {
      nearest = number;
    }
  }
  // The screen numbers its colours blue 1, green 2, red 4; ANSI red 1,
  // green 2, blue 4. Brightness is 8 in both.
  return (nearest & 8) | ((nearest & 1) << 2) | (nearest & 2) | ((nearest & 4) >> 2);
}

void appendColour(std::string& out, ColourLayer layer, Rgb colour, ColourDepth depth) {
  const bool foreground = layer == ColourLayer::foreground;
  if (depth == ColourDepth::colours16) {
    const int ansi = ansiColourOf(colour);
    const int base = foreground ? 30 : 40;
    // Bright colours have a range of their own, 90-97 or 100-107: ANSI 9 as foreground gives 30 +
    // 60 + 9 - 8 = 91.
    appendNumber(out, ansi < 8 ? base + ansi : base + 60 + ansi - 8);
    return;
  }
  appendNumber(out, foreground ? 38 : 48);
  if (depth == ColourDepth::colours256) {
    out += ";5;";
    appendNumber(out, colourIndex256(colour));
    return;
  }
  out += ";2;";
  appendNumber(out, colour.red);
  out += ';';
  appendNumber(out, colour.green);
  out += ';';
  appendNumber(out, colour.blue);
}

ColourPair twoMostFrequent(const std::array<int, 4>& counts) {
  std::uint8_t first = 0;
  for (std::uint8_t colour = 1; colour < 4; ++colour) {
    if (counts[colour] > counts[first]) first = colour;
  }
  // Equal to first means no second colour found yet, and it stays so for a block of one colour.
  // The search starts again at 0 because the runner-up may have a lower number: counts {1, 0, 3,
  // 0} give first 2, second 0.
  std::uint8_t second = first;
  for (std::uint8_t colour = 0; colour < 4; ++colour) {
    if (colour == first || counts[colour] == 0) continue;
    if (second == first || counts[colour] > counts[second]) second = colour;
  }
  return {first, second};
}

bool showsAs(const ScreenView& view, std::uint8_t colour, std::uint8_t toward, std::uint8_t away) {
  if (colour == toward) return true;
  if (colour == away) return false;
  // A colour equally far from both counts as `away`.
  return squaredDistance(view.colours[colour], view.colours[toward]) <
         squaredDistance(view.colours[colour], view.colours[away]);
}

}  // namespace dalmoret
