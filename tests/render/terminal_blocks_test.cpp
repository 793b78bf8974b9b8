// SPDX-License-Identifier: MIT
#include "render/terminal_blocks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/screen_fixture.hpp"
#include "render/terminal_layout.hpp"

namespace dalmoret {
namespace {

using namespace render_test;

// A screen whose every 2x4 block holds two colours in a pattern of its own.
ScreenFixture twoColourBlocks() {
  ScreenFixture screen;
  unsigned seed = 12345;
  for (int top = 0; top < kScreenHeightPx; top += 4) {
    for (int left = 0; left < kScreenWidthPx; left += 2) {
      seed = seed * 1103515245u + 12345u;
      const std::uint8_t first = static_cast<std::uint8_t>((seed >> 8) & 3);
      const std::uint8_t second = static_cast<std::uint8_t>((first + 1 + ((seed >> 12) % 3)) & 3);
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 2; ++x) {
          const bool on = ((seed >> (16 + 2 * y + x)) & 1) != 0;
          screen.set(left + x, top + y, on ? second : first);
        }
      }
    }
  }
  return screen;
}

// The colour a quadrant or braille cell shows at a pixel of its block.
Rgb shownPixel(const TerminalCell& cell, int x, int y, bool braille) {
  if (cell.character == U' ') return cell.background;
  bool on = false;
  if (braille) {
    constexpr std::array<std::array<unsigned, 4>, 2> kBits{
        {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}}};
    on = ((cell.character - U'\u2800') &
          kBits[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]) != 0;
  } else {
    const std::u32string quadrants = U" ▘▝▀▖▌▞▛▗▚▐▜▄▙▟█";
    const std::size_t mask = quadrants.find(cell.character);
    EXPECT_NE(mask, std::u32string::npos) << int(cell.character);
    on = ((mask >> (2 * y + x)) & 1) != 0;
  }
  return on ? cell.foreground : cell.background;
}

TEST(TerminalBlocks, ExactFrameShowsTwoPixelRowsPerCell) {
  ScreenFixture screen;
  screen.set(0, 0, 3);      // upper pixel only
  screen.set(319, 199, 1);  // lower pixel only, bottom right
  screen.set(5, 10, 2);
  screen.set(5, 11, 2);  // both pixels the same colour
  const TerminalFrame frame = renderFrame(screen.graphicsView(), {330, 110}, kUnicode);
  EXPECT_EQ(cellAt(frame, 5, 5), (TerminalCell{U'▀', kWhite, kDarkGrey}));
  EXPECT_EQ(cellAt(frame, 5 + 319, 5 + 99), (TerminalCell{U'▀', kDarkGrey, kLightCyan}));
  EXPECT_EQ(cellAt(frame, 5 + 5, 5 + 5), (TerminalCell{U' ', kLightMagenta, kLightMagenta}));
  EXPECT_EQ(cellAt(frame, 6, 6), (TerminalCell{U' ', kDarkGrey, kDarkGrey}));
  EXPECT_EQ(cellAt(frame, 4, 5), TerminalCell{});  // margin
}

TEST(TerminalBlocks, QuadrantAndDotLayoutsShowEveryTwoColourBlockExactly) {
  const ScreenFixture screen = twoColourBlocks();
  const ScreenView view = screen.graphicsView();
  struct Case {
    TerminalSize size;
    int blockHeight;
    bool braille;
  };
  for (const Case& testCase : {Case{{160, 100}, 2, false}, Case{{200, 60}, 4, true}}) {
    const TerminalFrame frame = renderFrame(view, testCase.size, kUnicode);
    int wrong = 0;
    for (int y = 0; y < kScreenHeightPx; ++y) {
      for (int x = 0; x < kScreenWidthPx; ++x) {
        const TerminalCell& cell =
            cellAt(frame, frame.left + x / 2, frame.top + y / testCase.blockHeight);
        const Rgb expected =
            view.colours[screen.pixels[static_cast<std::size_t>(y * kScreenWidthPx + x)]];
        if (!(shownPixel(cell, x % 2, y % testCase.blockHeight, testCase.braille) == expected)) {
          ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << testCase.size.columns << "x" << testCase.size.rows;
  }
}

// In the braille layout a text cell that holds a glyph shows its character
// in the second cell of its upper row, and the glyph leaves no dots; a line
// crossing the cell stays in dots.
TEST(TerminalBlocks, BrailleLayoutShowsTextAsCharacters) {
  ScreenFixture screen;
  screen.glyph(3, 5, '7', 3);
  screen.glyph(4, 6, 'A', 1);
  for (int y = 32; y < 40; ++y) screen.set(48, y, 2);  // a line down the left of 'A'
  for (const CharacterSet characters : {kUnicode, kBlocks}) {
    const TerminalFrame frame = renderFrame(screen.graphicsView(), {160, 50}, characters);
    EXPECT_EQ(cellAt(frame, 5 * 4 + 1, 3 * 2), (TerminalCell{U'7', kWhite, kDarkGrey}));
    for (int column = 5 * 4; column < 6 * 4; ++column) {
      for (int row = 3 * 2; row < 4 * 2; ++row) {
        if (column == 5 * 4 + 1 && row == 3 * 2) continue;
        EXPECT_EQ(cellAt(frame, column, row), (TerminalCell{U' ', kDarkGrey, kDarkGrey}))
            << column << "," << row;
      }
    }
    EXPECT_EQ(cellAt(frame, 6 * 4 + 1, 4 * 2), (TerminalCell{U'A', kLightCyan, kDarkGrey}));
    // The line, in dots or a block of its colour.
    EXPECT_NE(cellAt(frame, 6 * 4, 4 * 2), (TerminalCell{U' ', kDarkGrey, kDarkGrey}));
  }
}

TEST(TerminalBlocks, BlocksOnlyLayoutsUseNoBrailleAndNoQuadrants) {
  const ScreenFixture screen = twoColourBlocks();
  const std::u32string allowed = U" ▀▌";
  for (const TerminalSize size : {TerminalSize{330, 110}, TerminalSize{160, 100},
                                  TerminalSize{160, 50}, TerminalSize{80, 25}}) {
    const TerminalFrame frame = renderFrame(screen.graphicsView(), size, kBlocks);
    for (const TerminalCell& cell : frame.cells) {
      ASSERT_NE(allowed.find(cell.character), std::u32string::npos)
          << size.columns << "x" << size.rows << ": " << int(cell.character);
    }
  }
  // A block of four pixels in two halves is still exact.
  ScreenFixture halves;
  halves.set(0, 0, 3);
  halves.set(0, 1, 3);
  const TerminalFrame frame = renderFrame(halves.graphicsView(), {160, 100}, kBlocks);
  EXPECT_EQ(cellAt(frame, 0, 0), (TerminalCell{U'▌', kWhite, kDarkGrey}));
}

}  // namespace
}  // namespace dalmoret
