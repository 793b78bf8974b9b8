// SPDX-License-Identifier: MIT
#include "hosts/common/closing_lines.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace dalmoret {
namespace {

// Rows lie kMaxTextColumns cells apart whatever `columns` says, so narrowing the screen hides
// cells without moving a row. The view borrows `cells` and is good only while its TextScreen
// lives.
struct TextScreen {
  std::array<std::uint8_t, kMaxTextColumns * kTextRows> cells{};
  int columns = 80;

  TextScreen() { cells.fill(' '); }
  void put(int row, const char* text) {
    std::memcpy(cells.data() + row * kMaxTextColumns, text, std::strlen(text));
  }
  ScreenView view() const {
    ScreenView shown;
    shown.graphics = false;
    shown.textColumns = columns;
    shown.cells = cells.data();
    return shown;
  }
};

TEST(ClosingScreenLines, KeepsTheRowsBetweenTheFirstAndLastWrittenOnes) {
  TextScreen screen;
  screen.put(2, "Gracias por usar este programa   ");
  screen.put(4, "Zentrovy Soft");
  EXPECT_EQ(closingScreenLines(screen.view()), "Gracias por usar este programa\n\nZentrovy Soft\n");
}

TEST(ClosingScreenLines, ShowsCodePageCharactersInUtf8AndCodeZeroAsBlank) {
  TextScreen screen;
  screen.columns = 40;
  screen.put(0, "a\xED");
  screen.cells[3] = 0;
  screen.cells[4] = 'b';
  screen.cells[45] = 'x';  // past the 40 columns in use
  // Code page 437 byte ED is φ, which is CF 86 in UTF-8. The blank cell 2 and the zero in cell 3
  // become the two spaces before the b.
  EXPECT_EQ(closingScreenLines(screen.view()), "a\xCF\x86  b\n");
  // A blank screen gives no lines, not even a line break.
  EXPECT_EQ(closingScreenLines(TextScreen().view()), "");
}

}  // namespace
}  // namespace dalmoret
