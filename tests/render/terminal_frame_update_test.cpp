// SPDX-License-Identifier: MIT
#include "render/terminal_frame_update.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/screen_fixture.hpp"
#include "render/terminal_layout.hpp"

namespace dalmoret {
namespace {

using namespace render_test;

TEST(TerminalFrameUpdate, UpdateWritesOnlyChangedCells) {
  ScreenFixture screen;
  const TerminalFrame first = renderFrame(screen.graphicsView(), {80, 24}, kUnicode);
  const std::string whole = frameUpdate(TerminalFrame{}, first, ColourDepth::trueColour);
  EXPECT_EQ(whole.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_NE(whole.find("\x1b[48;2;85;85;85m"), std::string::npos);

  EXPECT_EQ(frameUpdate(first, first, ColourDepth::trueColour), "");

  screen.glyph(2, 3, 'Q', 3);
  const TerminalFrame second = renderFrame(screen.graphicsView(), {80, 24}, kUnicode);
  // Only row 3, terminal column 7 changes (its right neighbour stays blank).
  EXPECT_EQ(frameUpdate(first, second, ColourDepth::trueColour),
            "\x1b[3;7H\x1b[38;2;255;255;255;48;2;85;85;85mQ");
  EXPECT_EQ(frameUpdate(first, second, ColourDepth::colours256),
            "\x1b[3;7H\x1b[38;5;231;48;5;240mQ");
  // White and dark grey are the bright white and the bright black of ANSI.
  EXPECT_EQ(frameUpdate(first, second, ColourDepth::colours16), "\x1b[3;7H\x1b[97;100mQ");

  // A resize redraws everything.
  const TerminalFrame resized = renderFrame(screen.graphicsView(), {81, 24}, kUnicode);
  EXPECT_EQ(frameUpdate(second, resized, ColourDepth::trueColour).rfind("\x1b[0m\x1b[2J", 0), 0u);
}

TEST(TerminalFrameUpdate, UpdateKeepsColoursAndCursorAcrossARun) {
  ScreenFixture screen;
  const TerminalFrame first = renderFrame(screen.graphicsView(), {80, 24}, kUnicode);
  screen.glyph(0, 0, 196, 3);
  screen.glyph(0, 1, 196, 3);
  screen.glyph(0, 3, 'b', 3);
  const TerminalFrame second = renderFrame(screen.graphicsView(), {80, 24}, kUnicode);
  // A run of changed cells needs one cursor move and one colour change; a gap
  // needs a move and no colours.
  EXPECT_EQ(frameUpdate(first, second, ColourDepth::trueColour),
            "\x1b[1;1H\x1b[38;2;255;255;255;48;2;85;85;85m\u2500\u2500\u2500\u2500\x1b[1;7Hb");
}

}  // namespace
}  // namespace dalmoret
