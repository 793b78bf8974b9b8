// SPDX-License-Identifier: MIT
#include "ui/read_number.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "screen/screen.hpp"
#include "support/program_harness.hpp"

namespace dalmoret {
namespace {

using testing::ScriptedHost;

struct FieldCase {
  const char* keys;
  float column;
  float value;
  const char* fieldAtEnter;  // six cells from the field column when Enter came
};

// Names the case by its keys in test listings.
void PrintTo(const FieldCase& fieldCase, std::ostream* out) { *out << fieldCase.keys; }

class ReadNumberTest : public ::testing::TestWithParam<FieldCase> {
 protected:
  void SetUp() override {
    screenState() = ScreenState{};
    setScreenMode(1);
  }
  void TearDown() override { installHost(nullptr); }
};

TEST_P(ReadNumberTest, TakesDigitsBackspaceAndEnterOnly) {
  const FieldCase& field = GetParam();
  const int column = static_cast<int>(field.column);
  ScriptedHost host(field.keys);
  std::vector<Text> fieldAtPoll;
  host.onPoll = [&](const ScreenView&) {
    // After every redraw the cursor stands at the start of the next row.
    EXPECT_EQ(screenState().cursorRow, 22);
    EXPECT_EQ(screenState().cursorColumn, 1);
    fieldAtPoll.push_back(testing::cellsText(21, column, 6));
  };
  installHost(&host);
  setCursor(21, 3);
  printText("Prompt:");
  setCursor(21, 40);
  printText("X");

  const Extended value = readNumber(21, field.column, 4);

  EXPECT_EQ(value, field.value);
  EXPECT_TRUE(host.steps.empty()) << "keys left unread";
  ASSERT_FALSE(fieldAtPoll.empty());
  EXPECT_EQ(fieldAtPoll.back(), fromUtf8(field.fieldAtEnter));
  // Enter blanks columns 1 to 39 of the row and leaves column 40 alone.
  EXPECT_EQ(testing::rowText(21), Text(39, ' ') + "X");
  EXPECT_EQ(screenState().cursorRow, 21);
  EXPECT_EQ(screenState().cursorColumn, 40);
  EXPECT_EQ(testing::rowText(22), Text(40, ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ReadNumberTest,
    ::testing::Values(
        FieldCase{"{Enter}", 20, 0, "■     "}, FieldCase{"220{Enter}", 20, 220, "220■  "},
        FieldCase{"0042{Enter}", 22, 42, "0042■ "}, FieldCase{"9999{Enter}", 33, 9999, "9999■ "},
        // A fifth digit is dropped.
        FieldCase{"12345{Enter}", 20, 1234, "1234■ "},
        // Backspace on an empty field does nothing.
        FieldCase{"{Backspace}{Backspace}7{Enter}", 20, 7, "7■    "},
        // The blank after the cursor erases where the cursor stood.
        FieldCase{"12{Backspace}{Enter}", 20, 1, "1■    "},
        FieldCase{"12{Backspace}3{Enter}", 20, 13, "13■   "},
        FieldCase{"1234{Backspace}{Backspace}{Backspace}{Backspace}{Enter}", 20, 0, "■     "},
        // Everything but digits is dropped: signs, point, letters,
        // blank, control keys and extended keys.
        FieldCase{"-.A {Esc}{Tab}{F1}{Up}{Left}:/5{Enter}", 20, 5, "5■    "}));

TEST(ReadNumber, RedrawsTheFieldAfterEveryKeyEvenWhenDropped) {
  screenState() = ScreenState{};
  setScreenMode(1);
  ScriptedHost host("A{F1}{idle 3}1{Enter}");
  std::vector<Text> fieldAtPoll;
  host.onPoll = [&](const ScreenView&) { fieldAtPoll.push_back(testing::cellsText(21, 20, 3)); };
  installHost(&host);
  setCursor(21, 20);
  printText("zzz");  // stale cells the first redraw must cover

  EXPECT_EQ(readNumber(21, 20, 4), 1);
  installHost(nullptr);
  const std::vector<Text> expected{fromUtf8("■ z"), fromUtf8("■ z"), fromUtf8("■ z"),
                                   fromUtf8("■ z"), fromUtf8("■ z"), fromUtf8("■ z"),
                                   fromUtf8("1■ ")};
  EXPECT_EQ(fieldAtPoll, expected);
}

}  // namespace
}  // namespace dalmoret
