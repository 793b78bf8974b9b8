/*
 * Checks the way from screen memory to terminal output in its stages: choosing a layout by
 * terminal size, turning pixels or text cells into a frame of coloured characters, and writing the
 * difference between two frames as escape sequences. Most tests fill a ScreenFixture, take a view
 * of it and compare the rendered cells. The update tests render twice with a change in between,
 * because the output depends on the previous frame as well as the new one.
 */
#include "platform/terminal/terminal_render.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "font/font.hpp"

namespace dalmoret {
namespace {

// The first four serve as graphics colours 0 to 3, so an unlit pixel is dark grey. Light grey and
// black are expected on the text screen, and black in the margins.
constexpr Rgb kDarkGrey{85, 85, 85};
constexpr Rgb kLightCyan{85, 255, 255};
constexpr Rgb kLightMagenta{255, 85, 255};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kLightGrey{170, 170, 170};
constexpr Rgb kBlack{0, 0, 0};

// A screen to render: graphics pixels and text cells, all 0 to begin with.
struct ScreenFixture {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kScreenWidthPx * kScreenHeightPx);
  std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(kMaxTextColumns * kTextRows);

  void set(int x, int y, std::uint8_t colour) {
    pixels[static_cast<std::size_t>(y * kScreenWidthPx + x)] = colour;
  }
  // Paints glyph `code` into text cell (row, column), both from 0, the way a
  // printed character looks: glyph pixels `colour`, the others 0.
  void glyph(int row, int column, std::uint8_t code, std::uint8_t colour) {
    const Glyph& rows = glyphFont()[code];
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // The highest bit of a glyph row is its leftmost pixel.
        const bool on = ((rows[static_cast<std::size_t>(y)] >> (7 - x)) & 1) != 0;
        set(column * 8 + x, row * 8 + y, on ? colour : 0);
      }
    }
  }
  // The view points into the fixture's vectors, so the fixture must outlive it.
  ScreenView graphicsView() const {
    return {true, pixels.data(), {kDarkGrey, kLightCyan, kLightMagenta, kWhite},
            40,   cells.data(),  1};
  }
  // All four graphics colours are black here, so the light grey expected of text cannot come from
  // them.
  ScreenView textView(int columns) const {
    return {false, pixels.data(), {kBlack, kBlack, kBlack, kBlack}, columns, cells.data(), 1};
  }
};

// Takes the column first, unlike glyph() and compactCell(), which take the row first.
const TerminalCell& cellAt(const TerminalFrame& frame, int column, int row) {
  return frame.cells[static_cast<std::size_t>(row * frame.size.columns + column)];
}

std::u32string rowText(const TerminalFrame& frame, int row) {
  std::u32string text;
  for (int column = 0; column < frame.size.columns; ++column) {
    text.push_back(cellAt(frame, column, row).character);
  }
  return text;
}

// Exact needs 320x100, one column per pixel and one row per two pixel rows. One less either way
// falls back to compact, which needs 80x24 for its two columns per text cell.
TEST(TerminalRender, ChoosesTheLayoutByTerminalSize) {
  struct Case {
    TerminalSize size;
    TerminalLayout layout;
    bool textFits;
  };
  const std::vector<Case> cases{
      {{320, 100}, TerminalLayout::kExact, true},   {{330, 110}, TerminalLayout::kExact, true},
      {{319, 110}, TerminalLayout::kCompact, true}, {{330, 99}, TerminalLayout::kCompact, true},
      {{80, 24}, TerminalLayout::kCompact, true},   {{79, 24}, TerminalLayout::kTooSmall, false},
      {{80, 23}, TerminalLayout::kTooSmall, false}, {{0, 0}, TerminalLayout::kTooSmall, false},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(graphicsLayout(testCase.size), testCase.layout)
        << testCase.size.columns << "x" << testCase.size.rows;
    EXPECT_EQ(textScreenFits(testCase.size), testCase.textFits);
  }
}

// The character is recognised from the pixels alone. Its right half is blank unless the shape
// reaches the right edge: ┌ goes on as ─, while ┐ does not. A blank has no lit pixel and so
// reports colour 0.
TEST(TerminalRender, CompactCellShowsAGlyphInOneColourOnColourZeroAsItsCharacter) {
  struct Case {
    const char* name;
    std::uint8_t code;
    std::uint8_t colour;
    CompactCell expected;
  };
  const std::vector<Case> cases{
      {"letter in colour 3", 'A', 3, {U'A', U' ', 3}},
      {"letter in colour 1", 'T', 1, {U'T', U' ', 1}},
      {"accented letter", 162, 3, {U'ó', U' ', 3}},
      {"phi", 237, 3, {U'φ', U' ', 3}},
      {"entry cursor", 254, 3, {U'■', U' ', 3}},
      {"rule continues to the right", 196, 3, {U'─', U'─', 3}},
      {"corner carries its arm on", 218, 3, {U'┌', U'─', 3}},
      {"corner without a right arm", 191, 3, {U'┐', U' ', 3}},
      {"full block", 219, 2, {U'█', U'█', 2}},
      {"blank", ' ', 3, {U' ', U' ', 0}},
  };
  for (const Case& testCase : cases) {
    ScreenFixture screen;
    screen.glyph(3, 5, testCase.code, testCase.colour);
    EXPECT_EQ(compactCell(screen.pixels.data(), 3, 5), testCase.expected) << testCase.name;
  }
}

TEST(TerminalRender, CompactCellShowsEverythingElseAsBrailleInTheDominantColour) {
  // A letter with one stray pixel of another colour is no longer a glyph.
  ScreenFixture stray;
  stray.glyph(0, 0, 'A', 3);
  // One pixel is enough to break the match, but colour 3 still has the most pixels.
  stray.set(7, 7, 1);
  const CompactCell strayCell = compactCell(stray.pixels.data(), 0, 0);
  EXPECT_GE(strayCell.left, U'\u2800');
  EXPECT_LE(strayCell.left, U'\u28ff');
  EXPECT_EQ(strayCell.colour, 3);

  // Inverse text (colour 0 on colour 3) is not text on colour 0.
  ScreenFixture inverse;
  inverse.glyph(0, 0, 'A', 3);
  for (std::uint8_t& pixel : inverse.pixels) pixel = pixel == 3 ? 0 : 3;
  EXPECT_GE(compactCell(inverse.pixels.data(), 0, 0).left, U'\u2800');

  // Each dot stands for one 2x2 block; one pixel lights it.
  struct Dot {
    int x;
    int y;
    char32_t left;
    char32_t right;
  };
  // The left character covers x 0 to 3 and the right one x 4 to 7, each with two dots across and
  // four down. Pixel (3, 6) lies in the second column and fourth row of the left one, which is
  // braille bit 0x80.
  const std::vector<Dot> dots{
      {0, 0, U'\u2801', U'\u2800'}, {1, 3, U'\u2802', U'\u2800'}, {0, 4, U'\u2804', U'\u2800'},
      {1, 7, U'\u2840', U'\u2800'}, {2, 0, U'\u2808', U'\u2800'}, {3, 2, U'\u2810', U'\u2800'},
      {2, 5, U'\u2820', U'\u2800'}, {3, 6, U'\u2880', U'\u2800'}, {4, 0, U'\u2800', U'\u2801'},
      {7, 7, U'\u2800', U'\u2880'},
  };
  for (const Dot& dot : dots) {
    ScreenFixture screen;
    screen.set(8 * 10 + dot.x, 8 * 2 + dot.y, 2);
    EXPECT_EQ(compactCell(screen.pixels.data(), 2, 10), (CompactCell{dot.left, dot.right, 2}))
        << dot.x << "," << dot.y;
  }

  // The most frequent colour wins.
  ScreenFixture mixed;
  for (int x = 0; x < 8; ++x) mixed.set(x, 0, 1);
  mixed.set(0, 7, 2);
  EXPECT_EQ(compactCell(mixed.pixels.data(), 0, 0).colour, 1);
}

TEST(TerminalRender, CompactFrameShowsTheGridCentredAndDropsRow25On24Rows) {
  ScreenFixture screen;
  screen.glyph(0, 0, 'D', 3);
  screen.glyph(23, 39, 'x', 3);
  screen.glyph(24, 0, 'z', 3);

  // The grid is 80 columns wide, so nothing is left for a margin. Text column 39 starts at
  // terminal column 78.
  const TerminalFrame small = renderFrame(screen.graphicsView(), {80, 24});
  ASSERT_EQ(small.cells.size(), 80u * 24u);
  EXPECT_EQ(cellAt(small, 0, 0), (TerminalCell{U'D', kWhite, kDarkGrey}));
  EXPECT_EQ(cellAt(small, 1, 0).character, U' ');
  EXPECT_EQ(cellAt(small, 78, 23).character, U'x');
  EXPECT_EQ(cellAt(small, 2, 5), (TerminalCell{U' ', kDarkGrey, kDarkGrey}));

  const TerminalFrame large = renderFrame(screen.graphicsView(), {100, 31});
  // The spare space is halved: (100 - 80) / 2 = 10 columns and (31 - 25) / 2 = 3 rows, so row 24
  // of the grid lands on 27.
  EXPECT_EQ(cellAt(large, 10, 3).character, U'D');
  EXPECT_EQ(cellAt(large, 10, 27).character, U'z');
  EXPECT_EQ(cellAt(large, 9, 3), (TerminalCell{U' ', kBlack, kBlack}));  // margin
}

TEST(TerminalRender, ExactFrameShowsTwoPixelRowsPerCell) {
  ScreenFixture screen;
  screen.set(0, 0, 3);      // upper pixel only
  screen.set(319, 199, 1);  // lower pixel only, bottom right
  screen.set(5, 10, 2);
  screen.set(5, 11, 2);  // both pixels the same colour
  const TerminalFrame frame = renderFrame(screen.graphicsView(), {330, 110});
  // The margin is 5 both ways. In a half block the foreground is the upper pixel and the
  // background the lower one.
  EXPECT_EQ(cellAt(frame, 5, 5), (TerminalCell{U'▀', kWhite, kDarkGrey}));
  EXPECT_EQ(cellAt(frame, 5 + 319, 5 + 99), (TerminalCell{U'▀', kDarkGrey, kLightCyan}));
  // Two equal pixels become a blank in their colour.
  EXPECT_EQ(cellAt(frame, 5 + 5, 5 + 5).background, kLightMagenta);
  EXPECT_EQ(cellAt(frame, 5 + 5, 5 + 5).character, U' ');
  EXPECT_EQ(cellAt(frame, 6, 6), (TerminalCell{U' ', kDarkGrey, kDarkGrey}));
  EXPECT_EQ(cellAt(frame, 4, 5).background, kBlack);  // margin
}

TEST(TerminalRender, TextScreenShowsOneColumnPerTextColumnAt80AndTwoAt40) {
  ScreenFixture screen;
  const std::string line = "Gracias por usar este programa";
  for (std::size_t index = 0; index < line.size(); ++index) {
    screen.cells[index] = static_cast<std::uint8_t>(line[index]);
  }
  screen.cells[kMaxTextColumns + 79] = 130;  // é, last column of row 2

  const TerminalFrame wide = renderFrame(screen.textView(80), {80, 24});
  // The text is 30 characters long; the 31st is the blank of an unset cell.
  EXPECT_EQ(rowText(wide, 0).substr(0, 31), U"Gracias por usar este programa ");
  EXPECT_EQ(cellAt(wide, 79, 1), (TerminalCell{U'é', kLightGrey, kBlack}));
  EXPECT_EQ(cellAt(wide, 0, 2).character, U' ');  // code 0 shows as a blank

  const TerminalFrame narrow = renderFrame(screen.textView(40), {80, 24});
  EXPECT_EQ(rowText(narrow, 0).substr(0, 8), U"G r a c ");
}

TEST(TerminalRender, TooSmallTerminalShowsANotice) {
  ScreenFixture screen;
  const TerminalFrame frame = renderFrame(screen.graphicsView(), {60, 10});
  const std::u32string middle = rowText(frame, 5);
  EXPECT_NE(middle.find(U"at least 80x24 (it is 60x10)"), std::u32string::npos);
  // The frame keeps the terminal's full size even when the screen does not fit.
  EXPECT_EQ(renderFrame(screen.textView(80), {79, 30}).cells.size(), 79u * 30u);
}

TEST(TerminalRender, UpdateWritesOnlyChangedCells) {
  ScreenFixture screen;
  const TerminalFrame first = renderFrame(screen.graphicsView(), {80, 24});
  // An empty previous frame differs in size, so the output starts with a reset and a clear.
  // Searching backwards from position 0 tests for a prefix.
  const std::string whole = frameUpdate(TerminalFrame{}, first, ColourDepth::kTrueColour);
  EXPECT_EQ(whole.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_NE(whole.find("\x1b[48;2;85;85;85m"), std::string::npos);

  EXPECT_EQ(frameUpdate(first, first, ColourDepth::kTrueColour), "");

  screen.glyph(2, 3, 'Q', 3);
  const TerminalFrame second = renderFrame(screen.graphicsView(), {80, 24});
  // Only row 3, terminal column 7 changes (its right neighbour stays blank).
  EXPECT_EQ(frameUpdate(first, second, ColourDepth::kTrueColour),
            "\x1b[3;7H\x1b[38;2;255;255;255;48;2;85;85;85mQ");
  // The same change with palette indexes: 231 for white and 240 for the dark grey.
  EXPECT_EQ(frameUpdate(first, second, ColourDepth::k256), "\x1b[3;7H\x1b[38;5;231;48;5;240mQ");

  // A resize redraws everything.
  const TerminalFrame resized = renderFrame(screen.graphicsView(), {81, 24});
  EXPECT_EQ(frameUpdate(second, resized, ColourDepth::kTrueColour).rfind("\x1b[0m\x1b[2J", 0), 0u);
}

TEST(TerminalRender, UpdateKeepsColoursAndCursorAcrossARun) {
  ScreenFixture screen;
  const TerminalFrame first = renderFrame(screen.graphicsView(), {80, 24});
  screen.glyph(0, 0, 196, 3);
  screen.glyph(0, 1, 196, 3);
  // Column 3 starts at terminal column 7, counted from 1. The two rules end at column 4, and the
  // untouched cell between them makes the gap.
  screen.glyph(0, 3, 'b', 3);
  const TerminalFrame second = renderFrame(screen.graphicsView(), {80, 24});
  // A run of changed cells needs one cursor move and one colour change; a gap
  // needs a move and no colours.
  EXPECT_EQ(frameUpdate(first, second, ColourDepth::kTrueColour),
            "\x1b[1;1H\x1b[38;2;255;255;255;48;2;85;85;85m\u2500\u2500\u2500\u2500\x1b[1;7Hb");
}

// A first argument of truecolor or 24bit decides at once. Otherwise a second one naming 256color
// gives the 256-colour set, and anything else here, null included, gives true colour.
TEST(TerminalRender, ColourDepthAndThe256ColourSet) {
  EXPECT_EQ(colourDepthOf("truecolor", "xterm-256color"), ColourDepth::kTrueColour);
  EXPECT_EQ(colourDepthOf("24bit", "screen-256color"), ColourDepth::kTrueColour);
  EXPECT_EQ(colourDepthOf(nullptr, "tmux-256color"), ColourDepth::k256);
  EXPECT_EQ(colourDepthOf("yes", "xterm-256color"), ColourDepth::k256);
  EXPECT_EQ(colourDepthOf(nullptr, "xterm"), ColourDepth::kTrueColour);
  EXPECT_EQ(colourDepthOf(nullptr, nullptr), ColourDepth::kTrueColour);

  struct Case {
    Rgb colour;
    int index;
  };
  // The nearest entry wins, from the colour cube or the grey ramp. {85, 255, 255} has cube steps
  // 1, 5 and 5, so 16 + 36 + 30 + 5 = 87. For {170, 170, 170} the ramp's 168 at 248 is closer than
  // the cube's 175.
  const std::vector<Case> cases{
      {{0, 0, 0}, 16},      {{255, 255, 255}, 231}, {{170, 170, 170}, 248}, {{85, 85, 85}, 240},
      {{255, 85, 85}, 203}, {{85, 255, 255}, 87},   {{0, 0, 170}, 19},      {{170, 85, 0}, 130},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(colourIndex256(testCase.colour), testCase.index)
        << int{testCase.colour.red} << "," << int{testCase.colour.green} << ","
        << int{testCase.colour.blue};
  }
}

}  // namespace
}  // namespace dalmoret
