// SPDX-License-Identifier: MIT
#include "screen/screen.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "font/font.hpp"
#include "runtime/run_error.hpp"
#include "screen/graphics.hpp"
#include "support/run_error_of.hpp"

namespace dalmoret {
namespace {

using support::runErrorOf;

using namespace std::string_literals;

// Keys from a queue; counts the bell and the drawing pauses.
class FakeHost final : public Host {
 public:
  // Each poll takes one string from the front. An empty queue stands for no key waiting, which a
  // poll reports as an empty string.
  std::deque<std::string> keys;
  int beeps = 0;
  int pauses = 0;
  // Generation of the view handed over in the latest poll or pause, so a test can check that the
  // host was shown the current screen.
  std::uint64_t lastGeneration = 0;

  std::string pollKey(const ScreenView& screen) override {
    lastGeneration = screen.generation;
    if (keys.empty()) return {};
    std::string key = keys.front();
    keys.pop_front();
    return key;
  }
  void beep() override { ++beeps; }
  void pauseForDrawing(const ScreenView& screen) override {
    lastGeneration = screen.generation;
    ++pauses;
  }
};

// Coordinates count from 0 and pixels run row by row, 320 to a row, so (36, 36) is index 36 * 320
// + 36 = 11556. Nothing checks the range, so callers must stay on the screen.
int pixel(int x, int y) { return screenState().pixels[static_cast<std::size_t>(y * 320 + x)]; }

// Rows and columns count from 1 and a cell is 8 by 8 pixels: row 3, column 5 covers y 16..23 and x
// 32..39. It writes the pixels directly, so neither the text grid nor the generation changes with
// them.
void fillCell(int row, int column, std::uint8_t colour) {
  for (int y = 8 * (row - 1); y < 8 * row; ++y) {
    for (int x = 8 * (column - 1); x < 8 * column; ++x) {
      screenState().pixels[static_cast<std::size_t>(y * 320 + x)] = colour;
    }
  }
}

// All 64 pixels must agree: colour 3 where the glyph has a bit, 0 elsewhere. Any trace of a
// drawing left in the cell therefore makes it fail. Bit 0x80 is the leftmost pixel.
bool cellShows(int row, int column, unsigned char code) {
  const Glyph& glyph = glyphFont()[code];
  for (int dy = 0; dy < 8; ++dy) {
    for (int dx = 0; dx < 8; ++dx) {
      const int expected = (glyph[static_cast<std::size_t>(dy)] & (0x80 >> dx)) != 0 ? 3 : 0;
      if (pixel(8 * (column - 1) + dx, 8 * (row - 1) + dy) != expected) return false;
    }
  }
  return true;
}

// What a graphics row shows, read back through the font: printable ASCII
// where a cell matches a glyph exactly, '#' where it matches none.
std::string rowText(int row) {
  std::string text;
  for (int column = 1; column <= 40; ++column) {
    char shown = '#';
    // The search goes up from the space and stops at the first match, so two codes with the same
    // shape would read as the lower one.
    for (int code = 32; code < 127; ++code) {
      if (cellShows(row, column, static_cast<unsigned char>(code))) {
        shown = static_cast<char>(code);
        break;
      }
    }
    text.push_back(shown);
  }
  return text;
}

// Reads the character grid, not the pixels. Rows lie kMaxTextColumns cells apart whatever the
// current width, so a 40-column row is the first 40 cells of its stretch.
std::string textRow(int row) {
  const auto* start = screenState().cells.data() + (row - 1) * kMaxTextColumns;
  return std::string(start, start + screenState().columns);
}

// For 40-column rows. The text may hold at most 40 characters, since the unsigned subtraction
// would wrap round beyond that.
std::string padded(const std::string& text) { return text + std::string(40 - text.size(), ' '); }

struct Cursor {
  int row;
  // One past the width is a valid resting place: 41 on a 40-column screen means the row is full
  // and the wrap is still to come.
  int column;
  bool operator==(const Cursor&) const = default;
};

Cursor cursor() { return {screenState().cursorRow, screenState().cursorColumn}; }

// Exactly one full row: 10 digits, 26 capitals and 4 small letters. No character repeats, so a
// shifted or lost one shows.
const std::string kForty = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";

class ScreenTest : public ::testing::Test {
 protected:
  // Each test starts with its own host and a blank graphics screen.
  void SetUp() override {
    installHost(&host);
    setScreenMode(1);
  }
  // The host is a member of the fixture, so it must be uninstalled before the fixture goes away or
  // the screen would keep a dangling pointer.
  void TearDown() override { installHost(nullptr); }

  // Rows 1..25 labelled "row N" so that moves can be followed.
  static void labelRows() {
    for (int row = 1; row <= 25; ++row) {
      setCursor(row, 1);
      // No line break follows the label, so writing row 25 does not scroll the rows already
      // labelled.
      printText("row " + std::to_string(row));
    }
  }

  FakeHost host;
};

// Everything is changed first and the mode is already 1, so this shows that setting the same mode
// again still resets the screen.
TEST_F(ScreenTest, GraphicsModeStartsBlankWithPaletteOneAtTheCentre) {
  fillCell(5, 5, 2);
  setBackground(9);
  setPalette(0);
  setCursor(7, 7);
  screenState().lastPoint = {3, 4};
  setScreenMode(1);
  const ScreenState& screen = screenState();
  EXPECT_EQ(screen.mode, 1);
  EXPECT_EQ(screen.columns, 40);
  EXPECT_EQ(screen.background, 0);
  EXPECT_EQ(screen.palette, 1);
  EXPECT_EQ(cursor(), (Cursor{1, 1}));
  EXPECT_EQ(screen.lastPoint, (PixelPosition{160, 100}));
  // This pixel lies in cell (5, 5), x and y 32..39, which was filled with colour 2.
  EXPECT_EQ(pixel(36, 36), 0);
}

TEST_F(ScreenTest, CharacterReplacesItsWholeCell) {
  fillCell(3, 5, 1);
  fillCell(3, 6, 1);
  setCursor(3, 5);
  printText("A");
  EXPECT_TRUE(cellShows(3, 5, 'A'));
  EXPECT_EQ(pixel(40, 16), 1);  // the next cell is untouched
  EXPECT_EQ(cursor(), (Cursor{3, 6}));
  printText(" ");
  EXPECT_TRUE(cellShows(3, 6, ' '));  // a blank erases the drawing
  setCursor(3, 5);
  printText(" ");
  EXPECT_TRUE(cellShows(3, 5, ' '));
}

TEST_F(ScreenTest, TextEndingInLastColumnWrapsOnlyWhenMoreFollows) {
  setCursor(3, 1);
  printText("keep");
  setCursor(2, 1);
  printText(kForty);
  EXPECT_EQ(rowText(2), kForty);
  EXPECT_EQ(cursor(), (Cursor{2, 41}));
  printText("");  // nothing, even past the last column
  EXPECT_EQ(cursor(), (Cursor{2, 41}));
  // The break uses up the pending wrap: the cursor moves one row down, not two. Moving onto row 3
  // does not erase what is there.
  printLine("");
  EXPECT_EQ(cursor(), (Cursor{3, 1}));
  EXPECT_EQ(rowText(3), padded("keep"));

  setCursor(5, 1);
  printText(kForty);
  printText("X");  // the deferred wrap happens before the next character
  EXPECT_EQ(rowText(6), padded("X"));
  EXPECT_EQ(cursor(), (Cursor{6, 2}));
}

TEST_F(ScreenTest, FitRuleBreaksBeforeATextThatDoesNotFit) {
  // Leaves columns 38 to 40 free, so three characters fit exactly and five do not.
  const std::string dots(37, '.');
  const struct {
    std::string before;  // printed from row 4, column 1, to place the cursor
    std::string text;
    std::string row4;
    std::string row5;
    Cursor after;
  } cases[] = {
      {dots, "abc", dots + "abc", padded(""), {4, 41}},        // fits exactly: stays
      {dots, "abcde", padded(dots), padded("abcde"), {5, 6}},  // 5 > 3 left: break first
      {kForty, "a", kForty, padded("a"), {5, 2}},              // past the last column
      {"", kForty + "xyz", kForty, padded("xyz"), {5, 4}},     // column 1: no break first
  };
  for (const auto& entry : cases) {
    setScreenMode(1);
    setCursor(4, 1);
    printText(entry.before);
    printText(entry.text);
    EXPECT_EQ(rowText(4), entry.row4) << entry.text;
    EXPECT_EQ(rowText(5), entry.row5) << entry.text;
    EXPECT_EQ(cursor(), entry.after) << entry.text;
  }
}

TEST_F(ScreenTest, LineBreakOnRow23DoesNotScroll) {
  labelRows();
  setCursor(23, 1);
  // The full row leaves the cursor at column 41 and the break takes it to row 24, which is still
  // inside the scrolling window of rows 1 to 24.
  printLine(kForty);
  EXPECT_EQ(cursor(), (Cursor{24, 1}));
  EXPECT_EQ(rowText(1), padded("row 1"));
  EXPECT_EQ(rowText(23), kForty);
}

TEST_F(ScreenTest, LineBreakOnRows24And25ScrollsTheWindowAndKeepsRow25) {
  for (int startRow : {24, 25}) {
    setScreenMode(1);
    labelRows();
    setCursor(startRow, 10);
    printLine("end");
    EXPECT_EQ(cursor(), (Cursor{24, 1})) << startRow;
    EXPECT_EQ(rowText(1), padded("row 2")) << startRow;
    EXPECT_EQ(rowText(22), padded("row 23")) << startRow;
    // Column 10 is index 9. Text printed on row 24 moves up to row 23 with its row, while text
    // printed on row 25 stays there, outside the window.
    const std::string row24 = padded("row 24").replace(9, 3, startRow == 24 ? "end" : "   ");
    EXPECT_EQ(rowText(23), row24) << startRow;
    EXPECT_EQ(rowText(24), padded("")) << startRow;
    const std::string row25 = padded("row 25").replace(9, 3, startRow == 25 ? "end" : "   ");
    EXPECT_EQ(rowText(25), row25) << startRow;
  }
}

TEST_F(ScreenTest, DeferredWrapOnRow24Scrolls) {
  labelRows();
  setCursor(24, 1);
  // The text is 41 characters long but starts in column 1, so no break comes first. The 41st
  // character forces the wrap, which scrolls the full row up to 23 and puts "!" on row 24.
  printText(kForty + "!");
  EXPECT_EQ(rowText(23), kForty);
  EXPECT_EQ(rowText(24), padded("!"));
  EXPECT_EQ(rowText(25), padded("row 25"));
  EXPECT_EQ(cursor(), (Cursor{24, 2}));
}

// Hosts read the graphics screen's text from the grid, so it must follow the
// printing and scrolling, and keep a character a drawing later crosses.
TEST_F(ScreenTest, GraphicsTextGridKeepsWhatWasPrintedUnderDrawings) {
  labelRows();
  // The line at y = 4 runs through the cells of row 1 (y 0..7), so they no longer match their
  // glyphs, while the grid still holds the characters.
  drawLine({0, 4}, {319, 4}, 2);
  EXPECT_NE(rowText(1), padded("row 1"));
  EXPECT_EQ(textRow(1), padded("row 1"));
  setCursor(24, 10);
  printLine("end");
  EXPECT_EQ(textRow(1), padded("row 2"));
  EXPECT_EQ(textRow(23), padded("row 24").replace(9, 3, "end"));
  EXPECT_EQ(textRow(24), padded(""));
  EXPECT_EQ(textRow(25), padded("row 25"));
  clearScreen();
  EXPECT_EQ(textRow(25), padded(""));
  printText("x");
  setScreenMode(1);
  EXPECT_EQ(textRow(1), padded(""));
}

TEST_F(ScreenTest, SetCursorChecksTheGrid) {
  setCursor(25, 1);
  EXPECT_EQ(cursor(), (Cursor{25, 1}));
  setCursor(1, 40);
  EXPECT_EQ(cursor(), (Cursor{1, 40}));
  setCursor(7, 8);
  // Column 41 is refused here although printing can leave the cursor there.
  const Cursor bad[] = {{26, 1}, {1, 0}, {1, 41}, {0, 1}, {-1, -1}};
  for (const Cursor& position : bad) {
    EXPECT_EQ(runErrorOf([&] { setCursor(position.row, position.column); }), 5)
        << position.row << "," << position.column;
    EXPECT_EQ(cursor(), (Cursor{7, 8}));
  }
}

// Pixels hold colour numbers 0 to 3, and the view turns them into colours. Number 0 is the
// background and the palette gives the other three, in their light versions with backgrounds 8 and
// 14 and dark with 0.
TEST_F(ScreenTest, BackgroundAndPaletteRecolourWithoutRedrawing) {
  const Rgb black{0, 0, 0}, darkGrey{85, 85, 85}, white{255, 255, 255};
  const Rgb cyan{0, 170, 170}, magenta{170, 0, 170}, lightGrey{170, 170, 170};
  const Rgb lightCyan{85, 255, 255}, lightMagenta{255, 85, 255};
  const Rgb green{0, 170, 0}, red{170, 0, 0}, brown{170, 85, 0};
  const Rgb lightGreen{85, 255, 85}, lightRed{255, 85, 85}, yellow{255, 255, 85};
  using Colours = std::array<Rgb, 4>;

  EXPECT_EQ(screenView().colours, (Colours{black, cyan, magenta, lightGrey}));
  printText("A");
  // A copy, not a reference, so the last check compares against the pixels as they were before the
  // colour changes.
  const auto pixelsBefore = screenState().pixels;
  setPalette(1);
  setBackground(8);
  EXPECT_EQ(screenView().colours, (Colours{darkGrey, lightCyan, lightMagenta, white}));
  setBackground(0);
  EXPECT_EQ(screenView().colours, (Colours{black, cyan, magenta, lightGrey}));
  setPalette(0);
  EXPECT_EQ(screenView().colours, (Colours{black, green, red, brown}));
  setBackground(14);
  EXPECT_EQ(screenView().colours, (Colours{yellow, lightGreen, lightRed, yellow}));
  EXPECT_EQ(screenState().pixels, pixelsBefore);
}

TEST_F(ScreenTest, BackgroundAndPaletteFoldOrRaiseFive) {
  const struct {
    int value;
    int background;  // after setBackground(value)
    int palette;     // after setPalette(value)
  } folds[] = {{0, 0, 0}, {2, 2, 0}, {3, 3, 1}, {8, 8, 0}, {24, 8, 0}, {255, 15, 1}};
  for (const auto& entry : folds) {
    setBackground(entry.value);
    setPalette(entry.value);
    EXPECT_EQ(screenState().background, entry.background) << entry.value;
    EXPECT_EQ(screenState().palette, entry.palette) << entry.value;
  }
  setBackground(5);
  setPalette(1);
  for (int bad : {-1, 256, 1000}) {
    EXPECT_EQ(runErrorOf([&] { setBackground(bad); }), 5) << bad;
    EXPECT_EQ(runErrorOf([&] { setPalette(bad); }), 5) << bad;
  }
  EXPECT_EQ(screenState().background, 5);
  EXPECT_EQ(screenState().palette, 1);
}

// Unlike setting the mode, clearing leaves the background and palette alone.
TEST_F(ScreenTest, ClearScreenKeepsColoursAndResetsCursorAndLastPoint) {
  setBackground(8);
  setPalette(0);
  setCursor(10, 10);
  printText("text");
  screenState().lastPoint = {-5, 400};
  clearScreen();
  EXPECT_EQ(rowText(10), padded(""));
  EXPECT_EQ(cursor(), (Cursor{1, 1}));
  EXPECT_EQ(screenState().lastPoint, (PixelPosition{160, 100}));
  EXPECT_EQ(screenState().background, 8);
  EXPECT_EQ(screenState().palette, 0);
}

TEST_F(ScreenTest, TextScreenUsesCellsAndKeepsItsWidth) {
  setScreenMode(0);
  EXPECT_EQ(screenState().columns, 40);  // coming from the graphics screen
  EXPECT_FALSE(screenView().graphics);
  EXPECT_EQ(screenView().colours[0], (Rgb{0, 0, 0}));
  EXPECT_EQ(screenView().colours[3], (Rgb{170, 170, 170}));
  printText(kForty + "xy");  // a 40-column screen uses the first 40 cells of a row
  EXPECT_EQ(textRow(1), kForty);
  EXPECT_EQ(textRow(2), padded("xy"));

  setTextWidth(80);
  EXPECT_EQ(screenState().columns, 80);
  EXPECT_EQ(cursor(), (Cursor{1, 1}));
  EXPECT_EQ(textRow(1), std::string(80, ' '));
  setCursor(3, 80);
  printText("Z");
  // Row 3, column 80 is the last cell of its row: 2 * 80 + 79 = 239.
  EXPECT_EQ(screenState().cells[2 * 80 + 79], 'Z');
  EXPECT_EQ(runErrorOf([] { setCursor(1, 81); }), 5);
  setTextWidth(80);  // same width: nothing happens
  EXPECT_EQ(screenState().cells[2 * 80 + 79], 'Z');

  setCursor(25, 1);
  printText("last");
  // Breaking the line on row 24 scrolls the window by one, so the "Z" from row 3 is expected on
  // row 2 and "last" stays on row 25.
  setCursor(24, 1);
  printLine("scrolled");
  EXPECT_EQ(textRow(2), std::string(79, ' ') + "Z");
  EXPECT_EQ(textRow(23), "scrolled" + std::string(72, ' '));
  EXPECT_EQ(textRow(25), "last" + std::string(76, ' '));

  setScreenMode(0);
  EXPECT_EQ(screenState().columns, 80);  // the width it had
  setScreenMode(1);
  EXPECT_EQ(screenState().columns, 40);
}

TEST_F(ScreenTest, IllegalModesAndWidthsRaiseFive) {
  setCursor(5, 5);
  EXPECT_EQ(runErrorOf([] { setScreenMode(2); }), 5);
  EXPECT_EQ(runErrorOf([] { setTextWidth(60); }), 5);
  // The graphics screen holds 40 columns only.
  EXPECT_EQ(runErrorOf([] { setTextWidth(80); }), 5);
  EXPECT_EQ(screenState().mode, 1);
  EXPECT_EQ(screenState().columns, 40);
  EXPECT_EQ(cursor(), (Cursor{5, 5}));
}

TEST_F(ScreenTest, KeysBellAndPausesGoToTheHost) {
  // The s suffix keeps the zero byte. As a plain C string the first key would end at once and come
  // out empty.
  host.keys = {"\0;"s, "\r"s};
  EXPECT_EQ(pollKey(), "\0;"s);  // F1: code 0, then its key code
  EXPECT_EQ(pollKey(), "\r");
  EXPECT_EQ(pollKey(), "");
  beep();
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(cursor(), (Cursor{1, 1}));
  printText("new");
  drawingPause();
  EXPECT_EQ(host.pauses, 1);
  EXPECT_EQ(host.lastGeneration, screenState().generation);
}

TEST_F(ScreenTest, VisibleChangesBumpTheGeneration) {
  // The order matters: the text mode must come before the width of 80, which the graphics screen
  // refuses, and the width is then a real change from 40.
  const std::function<void()> changes[] = {
      [] { printText("a"); },   [] { printLine(""); },    [] { clearScreen(); },
      [] { setBackground(8); }, [] { setPalette(0); },    [] { setScreenMode(1); },
      [] { setScreenMode(0); }, [] { setTextWidth(80); },
  };
  for (std::size_t index = 0; index < std::size(changes); ++index) {
    // Taken afresh for each step, so every change must raise the generation by itself. By how much
    // is left open.
    const std::uint64_t before = screenState().generation;
    changes[index]();
    EXPECT_GT(screenState().generation, before) << "change " << index;
  }
}

}  // namespace
}  // namespace dalmoret
