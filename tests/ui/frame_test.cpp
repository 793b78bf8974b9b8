// SPDX-License-Identifier: MIT
#include "ui/frame.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/run_error.hpp"
#include "screen/graphics.hpp"
#include "screen/screen.hpp"
#include "support/program_harness.hpp"

namespace dalmoret {
namespace {

using testing::rowText;
using testing::ScriptedHost;

// These tests cover the screen frame, centred printing and the blinking key wait. They read text
// back from pixels with rowText, which accepts just colour 3 on colour 0, so a wrong colour fails
// like a wrong letter. The key wait tests draw the frame first, because the prompt replaces part
// of its lower rule and must give it back. They then install a ScriptedHost whose poll callback
// records row 23.
const Text kRule(40, '\xc4');

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screenState() = ScreenState{};
    setScreenMode(1);
  }
  void TearDown() override { installHost(nullptr); }
};

TEST_F(FrameTest, DrawFrameLeavesOnlyBannerAndRulesOnBackgroundEight) {
  // Graphics and text are both put on the screen first, so that the blank rows below show real
  // clearing.
  drawBox({0, 0}, {319, 199}, 2);
  floodFill({100, 100}, 1);
  for (int row = 1; row <= 24; ++row) {
    setCursor(row, 1);
    printText("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
  }

  drawFrame();

  EXPECT_EQ(rowText(1), "    Dalmoret V1.0" + Text(23, ' '));
  EXPECT_EQ(rowText(2), kRule);
  EXPECT_EQ(rowText(23), kRule);
  for (int row = 3; row <= 25; ++row) {
    if (row != 23) {
      EXPECT_EQ(rowText(row), Text(40, ' ')) << "row " << row;
    }
  }
  EXPECT_EQ(screenState().background, 8);
  EXPECT_EQ(screenState().cursorRow, 24);
  EXPECT_EQ(screenState().cursorColumn, 1);
}

// The expected columns equal 21 - length / 2 with halves rounded to the even number: length 5
// gives 18.5 and so 18, length 7 gives 17.5 and so 18.
TEST_F(FrameTest, PrintCentredStartsAtTheTiesToEvenColumn) {
  struct Case {
    int length;
    int column;
  };
  // Lengths 1, 5, 9, ... leave the spare column on the right; 3, 7, 11, ... on
  // the left.
  const std::vector<Case> cases{{0, 21},  {1, 20},  {2, 20}, {3, 20}, {5, 18}, {7, 18}, {15, 14},
                                {16, 13}, {17, 12}, {24, 9}, {37, 2}, {39, 2}, {40, 1}};
  for (const Case& c : cases) {
    // A fresh frame removes the text of the previous case from row 21.
    drawFrame();
    printCentred(21, Text(static_cast<std::size_t>(c.length), 'a'));
    Text expected(40, ' ');
    expected.replace(static_cast<std::size_t>(c.column - 1), static_cast<std::size_t>(c.length),
                     Text(static_cast<std::size_t>(c.length), 'a'));
    EXPECT_EQ(rowText(21), expected) << "length " << c.length;
    EXPECT_EQ(screenState().cursorRow, 21);
    // For length 40 this is column 41, one past the edge: a full row must not wrap the cursor to
    // row 22.
    EXPECT_EQ(screenState().cursorColumn, c.column + c.length) << "length " << c.length;
  }
}

TEST_F(FrameTest, PrintCentredRefusesATextWiderThanTheScreen) {
  try {
    // By the same rule 41 characters would start at column 0, which does not exist.
    printCentred(21, Text(41, 'a'));
    FAIL() << "no run-time error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number, 5);
  }
}

// Row 23 as seen at each poll of a key wait.
std::vector<Text> row23AtEachPoll(ScriptedHost& host) {
  std::vector<Text> seen;
  // One entry is added for each poll, so the size of the result is also the poll count. The
  // callback refers to this local vector, so a host serves for one wait only.
  host.onPoll = [&](const ScreenView&) { seen.push_back(rowText(23)); };
  installHost(&host);
  waitForKey();
  return seen;
}

TEST_F(FrameTest, WaitForKeyEndsAtOnceOnAKeyTypedAhead) {
  drawFrame();
  ScriptedHost host("xy");
  const std::vector<Text> seen = row23AtEachPoll(host);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], kRule);
  EXPECT_EQ(host.steps.size(), 1u) << "only the one key is consumed";
}

TEST_F(FrameTest, WaitForKeyBlinksInPhasesOfSevenHundredPolls) {
  drawFrame();
  // 13 + 15 + 12 fills the 40 columns; the text starts at column 14, as printCentred would place
  // 15 characters.
  const Text prompt = Text(13, '\xc4') + "Pulsa una tecla" + Text(12, '\xc4');
  // A key on poll 2101 arrives in the fourth phase (prompt shown).
  ScriptedHost host("{idle 2100}{F1}z");
  const std::vector<Text> seen = row23AtEachPoll(host);
  // The indices count from 0, so poll 2101 is entry 2100 and the phases begin at entries 0, 700,
  // 1400 and 2100. The assertion stops the test before a short result is indexed out of range.
  ASSERT_EQ(seen.size(), 2101u);
  EXPECT_EQ(seen[0], kRule);
  EXPECT_EQ(seen[699], kRule);
  EXPECT_EQ(seen[700], prompt);
  EXPECT_EQ(seen[1399], prompt);
  EXPECT_EQ(seen[1400], kRule);
  EXPECT_EQ(seen[2100], prompt);
  // The extended key ended the wait; the rule is restored.
  EXPECT_EQ(rowText(23), kRule);
  // The cursor is back where drawFrame left it.
  EXPECT_EQ(screenState().cursorRow, 24);
  EXPECT_EQ(screenState().cursorColumn, 1);
  ASSERT_EQ(host.steps.size(), 1u);
  EXPECT_EQ(host.steps.front().key, "z");
}

}  // namespace
}  // namespace dalmoret
