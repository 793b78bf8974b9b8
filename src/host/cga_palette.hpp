// SPDX-License-Identifier: MIT
#pragma once

// The sixteen colours of the colour graphics adapter, by number, as every
// host shows them.

#include <array>

#include "host/host.hpp"

namespace dalmoret {

enum class CgaColour {
  black,
  blue,
  green,
  cyan,
  red,
  magenta,
  brown,
  lightGrey,
  darkGrey,
  lightBlue,
  lightGreen,
  lightCyan,
  lightRed,
  lightMagenta,
  yellow,
  white,
};

constexpr std::array<Rgb, 16> kCgaColours{{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

constexpr Rgb cgaRgb(CgaColour colour) { return kCgaColours[static_cast<std::size_t>(colour)]; }

}  // namespace dalmoret
