#pragma once

// How the screen looks in a terminal: pure functions from a ScreenView to a
// frame of terminal cells, and from two frames to the escape output that
// turns one into the other. No terminal is needed to use or test them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.hpp"

namespace dalmoret {

struct TerminalSize {
  int columns;
  int rows;
  bool operator==(const TerminalSize&) const = default;
};

// How the graphics screen is laid out, chosen by the terminal's size.
enum class TerminalLayout {
  kExact,     // at least 320x100: two pixel rows per cell, upper half blocks
  kCompact,   // at least 80x24: two cells per text cell, 25 rows (24 on 24 rows)
  kTooSmall,  // a notice instead of the screen
};

// The text screen needs the same room as the compact layout: 80 columns
// (one per text column at 80, two at 40) and 24 rows.
TerminalLayout graphicsLayout(TerminalSize size);
bool textScreenFits(TerminalSize size);

enum class ColourDepth { kTrueColour, k256 };

// 24-bit colour unless the terminal says it has only 256 colours: TERM names a
// 256-colour terminal and COLORTERM does not claim truecolor or 24bit. Either
// may be null (unset).
ColourDepth colourDepthOf(const char* colorterm, const char* term);

// The nearest colour of the 256-colour set (the 6x6x6 cube or the grey ramp;
// the first sixteen are left out since terminals theme them).
int colourIndex256(Rgb colour);

// One terminal cell: a character that is never a control character, and its
// colours. A blank's foreground is its background.
struct TerminalCell {
  char32_t character = U' ';
  Rgb foreground{};
  Rgb background{};
  bool operator==(const TerminalCell&) const = default;
};

struct TerminalFrame {
  TerminalSize size{0, 0};
  std::vector<TerminalCell> cells;  // row by row, size.columns per row
};

// One 8x8 text cell of the graphics screen in the compact layout: two
// terminal characters drawn in colour number `colour` on colour 0. A cell that
// is exactly one glyph of the font in one colour on colour 0 shows that
// character (then, for box and block characters, its continuation to the
// right, else a blank); any other cell shows braille dots, each standing for
// a 2x2 pixel block that is not all colour 0, in the cell's most frequent
// colour other than 0.
struct CompactCell {
  char32_t left;
  char32_t right;
  int colour;
  bool operator==(const CompactCell&) const = default;
};

// `row` 0-24 and `column` 0-39 of the text grid; `pixels` as in ScreenView.
CompactCell compactCell(const std::uint8_t* pixels, int row, int column);

// The whole terminal as it should look for `view`: the screen centred in the
// layout the size allows, black around it.
TerminalFrame renderFrame(const ScreenView& view, TerminalSize size);

// Escape output that changes the terminal from `shown` to `next`, writing only
// the cells that differ. When the sizes differ (the first frame, a resize)
// the terminal is cleared and every cell written. Leaves the colours set.
std::string frameUpdate(const TerminalFrame& shown, const TerminalFrame& next, ColourDepth depth);

}  // namespace dalmoret
