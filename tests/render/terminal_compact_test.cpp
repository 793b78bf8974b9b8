// SPDX-License-Identifier: MIT
#include "render/terminal_compact.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/screen_fixture.hpp"
#include "render/terminal_layout.hpp"

namespace dalmoret {
namespace {

using namespace render_test;

// Checks how one 8x8 pixel text cell becomes two terminal cells side by side. Each test paints a
// cell of a ScreenFixture, passes its graphics view to compactCell with the cell's row and column,
// and compares the left and right halves. The tests go from plain glyphs through solid fills and
// drawn lines to mixed pixels, which come out as dots or blocks. Where both character sets are
// tried on the same cell, glyphs and lines must come out alike, and only the mixed pixels differ.
TEST(TerminalCompact, CompactCellShowsAGlyphInOneColourOnColourZeroAsItsCharacter) {
  struct Case {
    const char* name;
    std::uint8_t code;
    std::uint8_t colour;
    char32_t left;
    char32_t right;
  };
  const std::vector<Case> cases{
      {"letter in colour 3", 'A', 3, U'A', U' '},
      {"letter in colour 1", 'T', 1, U'T', U' '},
      {"accented letter", 162, 3, U'ó', U' '},
      {"phi", 237, 3, U'φ', U' '},
      {"entry cursor", 254, 3, U'■', U' '},
      {"rule continues to the right", 196, 3, U'─', U'─'},
      {"corner carries its arm on", 218, 3, U'┌', U'─'},
      {"corner without a right arm", 191, 3, U'┐', U' '},
  };
  // The same order as the colours in the fixture's graphicsView, so a case's colour number picks
  // the RGB value expected on screen.
  const std::array<Rgb, 4> colours{kDarkGrey, kLightCyan, kLightMagenta, kWhite};
  for (const Case& testCase : cases) {
    ScreenFixture screen;
    screen.glyph(3, 5, testCase.code, testCase.colour);
    const Rgb foreground = colours[testCase.colour];
    // A blank half is expected with its foreground equal to its background, since the comparison
    // covers both colours and not just the character.
    const auto shown = [&](char32_t character) {
      return character == U' ' ? TerminalCell{U' ', kDarkGrey, kDarkGrey}
                               : TerminalCell{character, foreground, kDarkGrey};
    };
    for (const CharacterSet characters : {kUnicode, kBlocks}) {
      EXPECT_EQ(compactCell(screen.graphicsView(), 3, 5, characters),
                (CompactCell{shown(testCase.left), shown(testCase.right)}))
          << testCase.name;
    }
  }
}

TEST(TerminalCompact, CompactSolidCellsAreBlanksInTheirColour) {
  // A full block, a blank and a flood-filled cell all look alike: one kind of
  // character, whatever the colour.
  struct Case {
    const char* name;
    std::uint8_t colour;
    Rgb shown;
  };
  for (const Case& testCase : {Case{"blank", 0, kDarkGrey}, Case{"filled in 2", 2, kLightMagenta},
                               Case{"full block in 3", 3, kWhite}}) {
    ScreenFixture screen;
    for (int y = 0; y < 8; ++y) {
      // Starting at x = 8 fills text column 1, the column asked for below.
      for (int x = 0; x < 8; ++x) screen.set(8 + x, y, testCase.colour);
    }
    // Even the full block must come back as a space with both colours set to the fill, not as a
    // block character.
    const TerminalCell blank{U' ', testCase.shown, testCase.shown};
    EXPECT_EQ(compactCell(screen.graphicsView(), 0, 1, kUnicode), (CompactCell{blank, blank}))
        << testCase.name;
  }
}

TEST(TerminalCompact, CompactGridLinesStayLinesAndTextBesideThemStays) {
  struct Line {
    int x0, y0, x1, y1;  // inclusive, inside the cell
  };
  struct Case {
    const char* name;
    std::uint8_t code;        // printed first, in colour 3
    std::vector<Line> lines;  // then drawn in colour 1
    char32_t left;
    char32_t right;
  };
  // A vertical line goes to the half that holds its x: 0 to 3 is left, 4 to 7 right. So the
  // divider at x = 1 pushes the 7 into the right half, and the one at x = 4 leaves the left half
  // blank. In the tee the upright at x = 5 gives the right half its junction, while the arm from x
  // = 0 crosses the left half as a plain line.
  const std::vector<Case> cases{
      {"divider right of a letter", 'a', {{6, 0, 6, 7}}, U'a', U'│'},
      {"divider left of a letter", '7', {{1, 0, 1, 7}}, U'│', U'7'},
      {"divider through a blank", ' ', {{4, 0, 4, 7}}, U' ', U'│'},
      {"rule under a letter", 'x', {{0, 7, 7, 7}}, U'x', U'─'},
      {"box corner", ' ', {{3, 3, 7, 3}, {3, 3, 3, 7}}, U'┌', U'─'},
      {"tee on the right", ' ', {{5, 0, 5, 7}, {0, 4, 5, 4}}, U'─', U'┤'},
      {"crossing", ' ', {{2, 0, 2, 7}, {0, 5, 7, 5}}, U'┼', U'─'},
  };
  for (const Case& testCase : cases) {
    ScreenFixture screen;
    // The glyph must be painted before the lines, because glyph() writes all 64 pixels of the cell
    // and would erase them. Row 4, column 7 starts at pixel (56, 32), the offset used below.
    screen.glyph(4, 7, testCase.code, 3);
    for (const Line& line : testCase.lines) {
      for (int y = line.y0; y <= line.y1; ++y) {
        for (int x = line.x0; x <= line.x1; ++x) screen.set(56 + x, 32 + y, 1);
      }
    }
    for (const CharacterSet characters : {kUnicode, kBlocks}) {
      const CompactCell cell = compactCell(screen.graphicsView(), 4, 7, characters);
      EXPECT_EQ(cell.left.character, testCase.left) << testCase.name;
      EXPECT_EQ(cell.right.character, testCase.right) << testCase.name;
      // Text keeps its colour, lines theirs.
      for (const TerminalCell& half : {cell.left, cell.right}) {
        if (half.character == U' ') continue;
        // The range is Unicode's box drawing block, which tells a line from a letter or digit
        // whichever half it landed in.
        const bool box = half.character >= U'\u2500' && half.character <= U'\u257F';
        EXPECT_EQ(half.foreground, box ? kLightCyan : kWhite) << testCase.name;
      }
    }
  }
}

TEST(TerminalCompact, CompactCellShowsEverythingElseInItsTwoMainColours) {
  // A letter with one stray pixel of another colour is no longer a glyph:
  // braille dots, or blocks where the font has no braille.
  ScreenFixture stray;
  stray.glyph(0, 0, 'A', 3);
  // The stray pixel lies in the right half, so the left half still holds just colours 0 and 3, and
  // its two colours can be checked exactly.
  stray.set(7, 7, 2);
  const CompactCell dotted = compactCell(stray.graphicsView(), 0, 0, kUnicode);
  EXPECT_GE(dotted.left.character, U'\u2801');
  EXPECT_LE(dotted.left.character, U'\u28ff');
  EXPECT_EQ(dotted.left.background, kDarkGrey);
  EXPECT_EQ(dotted.left.foreground, kWhite);
  const CompactCell blocky = compactCell(stray.graphicsView(), 0, 0, kBlocks);
  for (const TerminalCell& half : {blocky.left, blocky.right}) {
    EXPECT_TRUE(half.character == U' ' || half.character == U'▀') << int(half.character);
  }

  // Each dot stands for one 2x2 block; one pixel lights it.
  struct Dot {
    int x;
    int y;
    char32_t left;
    char32_t right;
  };
  // Eight pixels each way give four dots each way, two columns of them per half. Pixel (3, 6) is
  // in dot column 1, row 3 of the left half, which is braille bit 0x80, hence U+2880. Pixel (7, 7)
  // falls on the same dot of the right half.
  const std::vector<Dot> dots{
      {0, 0, U'\u2801', U' '}, {1, 3, U'\u2802', U' '}, {0, 4, U'\u2804', U' '},
      {1, 7, U'\u2840', U' '}, {2, 0, U'\u2808', U' '}, {3, 2, U'\u2810', U' '},
      {2, 5, U'\u2820', U' '}, {3, 6, U'\u2880', U' '}, {4, 0, U' ', U'\u2801'},
      {7, 7, U' ', U'\u2880'},
  };
  for (const Dot& dot : dots) {
    ScreenFixture screen;
    // A pixel of colour 2 and one of colour 1: two drawn colours, no glyph.
    screen.set(8 * 10 + dot.x, 8 * 2 + dot.y, 2);
    // Flipping the lowest bit of x gives the other pixel of the same pair, 0 with 1 or 7 with 6.
    // Both pixels therefore share one 2x2 block and still light a single dot.
    screen.set(8 * 10 + (dot.x ^ 1), 8 * 2 + dot.y, 1);
    const CompactCell cell = compactCell(screen.graphicsView(), 2, 10, kUnicode);
    EXPECT_EQ(cell.left.character, dot.left) << dot.x << "," << dot.y;
    EXPECT_EQ(cell.right.character, dot.right) << dot.x << "," << dot.y;
  }
}

}  // namespace
}  // namespace dalmoret
