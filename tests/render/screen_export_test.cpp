// SPDX-License-Identifier: MIT
// The screen as plain text, as the clipboard takes it.

#include "render/screen_export.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/screen_fixture.hpp"

namespace dalmoret::render_test {
namespace {

void put(ScreenFixture& screen, int row, int column, const char* codes) {
  std::memcpy(&screen.cells[static_cast<std::size_t>(row * kMaxTextColumns + column)], codes,
              std::strlen(codes));
}

// Blanks at the ends of rows and empty rows at the end go; empty rows
// between stay; code page 437 comes out as UTF-8, its glyphs for the
// control codes too, as the screen shows them; cells never printed are
// blanks; only the columns in use count.
TEST(ScreenText, RowsAsLinesOfUtf8) {
  ScreenFixture screen;
  put(screen, 0, 4, "Dalmoret");
  put(screen, 2, 6, "Alambre Primario \xed    .25   ");
  put(screen, 3, 0, "\x01\x07 ");
  put(screen, 4, 38,
      "\xfe"
      "x");
  put(screen, 4, 40, "beyond the 40 columns");
  EXPECT_EQ(
      screenText(screen.graphicsView()),
      "    Dalmoret\n\n      Alambre Primario φ    .25\n☺•\n" + std::string(38, ' ') + "■x\n");
  EXPECT_EQ(screenText(screen.textView(80)).substr(0, 13), "    Dalmoret\n");
  EXPECT_NE(screenText(screen.textView(80)).find("■xbeyond the 40 columns\n"), std::string::npos);
  EXPECT_EQ(screenText(ScreenFixture{}.graphicsView()), "");
}

}  // namespace
}  // namespace dalmoret::render_test
