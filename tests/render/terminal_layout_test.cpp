// SPDX-License-Identifier: MIT
#include "render/terminal_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/screen_fixture.hpp"
#include "render/terminal_compact.hpp"
#include "render/terminal_frame_update.hpp"

namespace dalmoret {
namespace {

using namespace render_test;

TEST(TerminalLayout, ChoosesTheLayoutByTerminalSize) {
  struct Case {
    TerminalSize size;
    TerminalLayout layout;
    bool textFits;
  };
  const std::vector<Case> cases{
      {{320, 100}, TerminalLayout::exact, true},     {{330, 110}, TerminalLayout::exact, true},
      {{65535, 65535}, TerminalLayout::exact, true}, {{319, 110}, TerminalLayout::quadrant, true},
      {{160, 100}, TerminalLayout::quadrant, true},  {{330, 99}, TerminalLayout::dots, true},
      {{160, 50}, TerminalLayout::dots, true},       {{159, 100}, TerminalLayout::compact, true},
      {{200, 49}, TerminalLayout::compact, true},    {{80, 24}, TerminalLayout::compact, true},
      {{79, 24}, TerminalLayout::tooSmall, false},   {{80, 23}, TerminalLayout::compact, true},
      {{80, 22}, TerminalLayout::compact, true},     {{80, 21}, TerminalLayout::tooSmall, false},
      {{0, 0}, TerminalLayout::tooSmall, false},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(graphicsLayout(testCase.size), testCase.layout)
        << testCase.size.columns << "x" << testCase.size.rows;
    EXPECT_EQ(textScreenFits(testCase.size), testCase.textFits);
  }
}

TEST(TerminalLayout, HugeTerminalsDrawOnlyTheCellsTheScreenNeeds) {
  ScreenFixture screen;
  screen.set(0, 0, 3);
  for (const TerminalSize size : {TerminalSize{46341, 46341}, TerminalSize{65535, 65535},
                                  TerminalSize{20000, 20000}, TerminalSize{65535, 30}}) {
    const TerminalFrame frame = renderFrame(screen.graphicsView(), size, kUnicode);
    EXPECT_LE(frame.cells.size(), 320u * 100u) << size.columns << "x" << size.rows;
    EXPECT_EQ(frame.left, (size.columns - frame.width) / 2);
    EXPECT_EQ(frame.top, (size.rows - frame.height) / 2);
    EXPECT_EQ(cellAt(frame, frame.left, frame.top).foreground, kWhite);
    // The first update clears the terminal once and writes the drawn cells.
    const std::string update = frameUpdate(TerminalFrame{}, frame, ColourDepth::trueColour);
    EXPECT_EQ(update.rfind("\x1b[0m\x1b[2J\x1b[" + std::to_string(frame.top + 1) + ";" +
                               std::to_string(frame.left + 1) + "H",
                           0),
              0u);
  }
}

// The compact layout takes whole terminal columns for each text cell (up to
// four), centred, and on fewer than 25 rows leaves out blank rows from the
// bottom up, then rows without characters, and only then any.
TEST(TerminalLayout, CompactLayoutUsesTheWidthAndLeavesOutBlankRowsFirst) {
  ScreenFixture screen;
  screen.glyph(0, 0, 'D', 3);
  screen.glyph(0, 1, 196, 3);  // a rule carries on through the extra columns
  screen.glyph(23, 39, 'x', 3);
  screen.glyph(24, 0, 'z', 3);
  screen.set(5, 100, 2);  // row 13 holds a drawing, no character
  struct Case {
    TerminalSize size;
    int left, top, width, height;
    int rowOfX, rowOfZ;  // terminal rows of 'x' and 'z', -1 when left out
  };
  const std::vector<Case> cases{
      {{80, 24}, 0, 0, 80, 24, 22, 23},    {{80, 22}, 0, 0, 80, 22, 20, 21},
      {{100, 31}, 10, 3, 80, 25, 26, 27},  {{120, 40}, 0, 7, 120, 25, 30, 31},
      {{159, 30}, 19, 2, 120, 25, 25, 26}, {{400, 40}, 120, 7, 160, 25, 30, 31},
  };
  for (const Case& testCase : cases) {
    const std::string name =
        std::to_string(testCase.size.columns) + "x" + std::to_string(testCase.size.rows);
    const TerminalFrame frame = renderFrame(screen.graphicsView(), testCase.size, kUnicode);
    EXPECT_EQ(frame.left, testCase.left) << name;
    EXPECT_EQ(frame.top, testCase.top) << name;
    EXPECT_EQ(frame.width, testCase.width) << name;
    EXPECT_EQ(frame.height, testCase.height) << name;
    const int cellColumns = frame.width / 40;
    EXPECT_EQ(cellAt(frame, frame.left, frame.top), (TerminalCell{U'D', kWhite, kDarkGrey}))
        << name;
    for (int extra = 0; extra < cellColumns; ++extra) {
      EXPECT_EQ(cellAt(frame, frame.left + cellColumns + extra, frame.top).character, U'─') << name;
    }
    EXPECT_EQ(cellAt(frame, frame.left + 39 * cellColumns, testCase.rowOfX).character, U'x')
        << name;
    EXPECT_EQ(cellAt(frame, frame.left, testCase.rowOfZ).character, U'z') << name;
  }
  // Without enough blank rows, the drawing's row goes before any text row.
  for (int row = 1; row < 25; ++row) {
    if (row != 13) screen.glyph(row, 20, 'o', 3);
  }
  const std::vector<int> rows = shownTextRows(screen.graphicsView(), 23);
  EXPECT_EQ(rows.size(), 23u);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 13), 0);
  EXPECT_EQ(rows.back(), 23);  // the last of 25 rows is left out next
}

TEST(TerminalLayout, TextScreenShowsOneColumnPerTextColumnAt80AndTwoAt40) {
  ScreenFixture screen;
  const std::string line = "Gracias por usar este programa";
  for (std::size_t index = 0; index < line.size(); ++index) {
    screen.cells[index] = static_cast<std::uint8_t>(line[index]);
  }
  screen.cells[kMaxTextColumns + 79] = 130;  // é, last column of row 2

  const TerminalFrame wide = renderFrame(screen.textView(80), {80, 24}, kUnicode);
  EXPECT_EQ(rowText(wide, 0).substr(0, 31), U"Gracias por usar este programa ");
  EXPECT_EQ(cellAt(wide, 79, 1), (TerminalCell{U'é', kLightGrey, kBlack}));
  EXPECT_EQ(cellAt(wide, 0, 2).character, U' ');  // code 0 shows as a blank

  const TerminalFrame narrow = renderFrame(screen.textView(40), {80, 24}, kUnicode);
  EXPECT_EQ(rowText(narrow, 0).substr(0, 8), U"G r a c ");
}

TEST(TerminalLayout, TooSmallTerminalShowsANoticeInSpanish) {
  ScreenFixture screen;
  const TerminalFrame frame = renderFrame(screen.graphicsView(), {100, 10}, kUnicode);
  EXPECT_NE(rowText(frame, 4).find(U"demasiado pequeña: necesita 80x22 (tiene 100x10)"),
            std::u32string::npos);
  // Cut to the terminal's width when it is narrower still.
  const TerminalFrame narrow = renderFrame(screen.textView(80), {20, 30}, kUnicode);
  EXPECT_EQ(narrow.cells.size(), 20u);
  EXPECT_EQ(rowText(narrow, 14), U"La terminal es demas");
}

}  // namespace
}  // namespace dalmoret
