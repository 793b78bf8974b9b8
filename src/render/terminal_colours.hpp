// SPDX-License-Identifier: MIT
#pragma once

// Colours in a terminal: how many it shows, the nearest of its colour sets
// for a screen colour, the escape codes that set them, and which two colours
// a block of screen pixels is shown in. Pure: no terminal is needed.

#include <array>
#include <cstdint>
#include <string>

#include "host/host.hpp"

namespace dalmoret {

enum class ColourDepth { trueColour, colours256, colours16 };

// The nearest colour of the 256-colour set (the 6x6x6 cube or the grey ramp;
// the first sixteen are left out since terminals theme them).
int colourIndex256(Rgb colour);
// The ANSI colour 0-15 (8-15 the bright ones) of one of the sixteen screen
// colours, the nearest for any other.
int ansiColourOf(Rgb colour);

enum class ColourLayer { foreground, background };

// The parameters of a select-graphic-rendition sequence that set `colour`
// in `layer`, without the introducer and the final "m".
void appendColour(std::string& out, ColourLayer layer, Rgb colour, ColourDepth depth);

// The two colour numbers a block of pixels is shown in: the most frequent
// one, then the next (the same when the block has one colour). Ties go to
// the lower number.
struct ColourPair {
  std::uint8_t first;
  std::uint8_t second;
};

// From how many pixels of the block hold each colour number.
ColourPair twoMostFrequent(const std::array<int, 4>& counts);

// Whether colour number `colour` shows closer to `toward` than to `away`
// (the two colours a cell is drawn in).
bool showsAs(const ScreenView& view, std::uint8_t colour, std::uint8_t toward, std::uint8_t away);

}  // namespace dalmoret
