// SPDX-License-Identifier: MIT
#include "render/terminal_colours.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dalmoret {
namespace {

// Checks the nearest entry for a colour in the 256-colour palette and among the 16 ANSI colours,
// both from one table of RGB values.
TEST(TerminalColours, TheNearestOfEachColourSet) {
  struct Case {
    Rgb colour;
    int index256;
    int ansi;
  };
  // Black expects 16, the colour cube's own black, not entry 0. Grey 170 expects 248, whose level
  // 168 is nearer than the cube's 175. ANSI numbers put red at 1 and blue at 4.
  const std::vector<Case> cases{
      {{0, 0, 0}, 16, 0},        {{255, 255, 255}, 231, 15}, {{170, 170, 170}, 248, 7},
      {{85, 85, 85}, 240, 8},    {{255, 85, 85}, 203, 9},    {{85, 255, 255}, 87, 14},
      {{0, 0, 170}, 19, 4},      {{170, 85, 0}, 130, 3},     {{170, 0, 0}, 124, 1},
      {{255, 255, 85}, 227, 11}, {{85, 85, 255}, 63, 12},    {{0, 170, 170}, 37, 6},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(colourIndex256(testCase.colour), testCase.index256)
        << int{testCase.colour.red} << "," << int{testCase.colour.green} << ","
        << int{testCase.colour.blue};
    EXPECT_EQ(ansiColourOf(testCase.colour), testCase.ansi)
        << int{testCase.colour.red} << "," << int{testCase.colour.green} << ","
        << int{testCase.colour.blue};
  }
}

}  // namespace
}  // namespace dalmoret
