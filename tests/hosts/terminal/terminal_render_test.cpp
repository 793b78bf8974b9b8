/*
 * Checks how a screen of pixels or text cells becomes terminal characters, and which escape
 * sequences take a terminal from one frame to the next. The tests paint a ScreenFixture, take a
 * view of it and pass that with a terminal size and a character set to renderFrame, or to
 * compactCell for a single text cell. The cells that come back are compared by character and
 * colours, or two frames go to frameUpdate and its output is compared byte by byte. A view points
 * into its fixture's vectors, so the fixture has to outlive the rendering.
 */
#include "hosts/terminal/terminal_render.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "font/font.hpp"

namespace dalmoret {
namespace {

// Dark grey, light cyan, light magenta and white are pixel values 0 to 3 in the palette of
// graphicsView. Light grey and black are expected where the palette has no say: text characters
// and the margin around a picture.
constexpr Rgb kDarkGrey{85, 85, 85};
constexpr Rgb kLightCyan{85, 255, 255};
constexpr Rgb kLightMagenta{255, 85, 255};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kLightGrey{170, 170, 170};
constexpr Rgb kBlack{0, 0, 0};

// A screen to render: graphics pixels and text cells, all 0 to begin with.
struct ScreenFixture {
  // Stored row by row. A value indexes the view's four colours, so it has to stay within 0 to 3.
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kScreenWidthPx * kScreenHeightPx);
  std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(kMaxTextColumns * kTextRows);

  // Nothing is range-checked: an x just past the right edge would silently paint the first pixel
  // of the next row.
  void set(int x, int y, std::uint8_t colour) {
    pixels[static_cast<std::size_t>(y * kScreenWidthPx + x)] = colour;
  }
  // Paints glyph `code` into text cell (row, column), both from 0, the way a
  // printed character looks: glyph pixels `colour`, the others 0.
  void glyph(int row, int column, std::uint8_t code, std::uint8_t colour) {
    // Each of the 64 pixels is written, so a glyph wipes whatever its cell held. Tests that add
    // lines or stray pixels must do so after this call.
    const Glyph& rows = glyphFont()[code];
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // The highest bit of a font row is its leftmost pixel: x = 0 shifts by 7, x = 7 by 0.
        const bool on = ((rows[static_cast<std::size_t>(y)] >> (7 - x)) & 1) != 0;
        set(column * 8 + x, row * 8 + y, on ? colour : 0);
      }
    }
  }
  // The order of the colours gives pixel values their meaning: 0 is the background, 3 is white.
  // The view refers to this fixture's memory and must not be kept longer than the fixture.
  ScreenView graphicsView() const {
    return {true, pixels.data(), {kDarkGrey, kLightCyan, kLightMagenta, kWhite},
            40,   cells.data(),  1};
  }
  // The palette is black throughout, so the light grey that the text test expects can only come
  // from the renderer itself.
  ScreenView textView(int columns) const {
    return {false, pixels.data(), {kBlack, kBlack, kBlack, kBlack}, columns, cells.data(), 1};
  }
};

// Takes the column first, while glyph and compactCell take the row first. Positions count from the
// terminal's top left corner, not the picture's, so margin cells can be asked for too.
TerminalCell cellAt(const TerminalFrame& frame, int column, int row) {
  return frameCell(frame, column, row);
}

// Covers the full terminal width with its margins, so an index into the result is a terminal
// column.
std::u32string rowText(const TerminalFrame& frame, int row) {
  std::u32string text;
  for (int column = 0; column < frame.size.columns; ++column) {
    text.push_back(cellAt(frame, column, row).character);
  }
  return text;
}

constexpr CharacterSet kUnicode = CharacterSet::kUnicode;
constexpr CharacterSet kBlocks = CharacterSet::kBlocksAndLines;

TEST(TerminalRender, ChoosesTheLayoutByTerminalSize) {
  struct Case {
    TerminalSize size;
    TerminalLayout layout;
    bool textFits;
  };
  // The sizes sit on both sides of each limit. One column per pixel and two pixel rows per cell
  // need 320x100, 2x2 blocks need 160x100, and 2x4 blocks need 160x50. So 319 columns fall back to
  // quadrants, and 330x99 skips them for dots because quadrants need 100 rows too.
  const std::vector<Case> cases{
      {{320, 100}, TerminalLayout::kExact, true},     {{330, 110}, TerminalLayout::kExact, true},
      {{65535, 65535}, TerminalLayout::kExact, true}, {{319, 110}, TerminalLayout::kQuadrant, true},
      {{160, 100}, TerminalLayout::kQuadrant, true},  {{330, 99}, TerminalLayout::kDots, true},
      {{160, 50}, TerminalLayout::kDots, true},       {{159, 100}, TerminalLayout::kCompact, true},
      {{200, 49}, TerminalLayout::kCompact, true},    {{80, 24}, TerminalLayout::kCompact, true},
      {{79, 24}, TerminalLayout::kTooSmall, false},   {{80, 23}, TerminalLayout::kTooSmall, false},
      {{0, 0}, TerminalLayout::kTooSmall, false},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(graphicsLayout(testCase.size), testCase.layout)
        << testCase.size.columns << "x" << testCase.size.rows;
    // Text needs no more than 80x24, the same limit below which graphics are too small.
    EXPECT_EQ(textScreenFits(testCase.size), testCase.textFits);
  }
}

TEST(TerminalRender, HugeTerminalsDrawOnlyTheCellsTheScreenNeeds) {
  ScreenFixture screen;
  screen.set(0, 0, 3);
  // 46341 is the first number whose square exceeds a signed 32-bit integer, so counting the cells
  // of the whole terminal would overflow. With 65535x30 the width is huge, but 30 rows only allow
  // the compact layout.
  for (const TerminalSize size : {TerminalSize{46341, 46341}, TerminalSize{65535, 65535},
                                  TerminalSize{20000, 20000}, TerminalSize{65535, 30}}) {
    const TerminalFrame frame = renderFrame(screen.graphicsView(), size, kUnicode);
    EXPECT_LE(frame.cells.size(), 320u * 100u) << size.columns << "x" << size.rows;
    // The frame stores only the drawn rectangle and its offset. For 65535x30 that is 80 columns at
    // (65535 - 80) / 2 = 32727.
    EXPECT_EQ(frame.left, (size.columns - frame.width) / 2);
    EXPECT_EQ(frame.top, (size.rows - frame.height) / 2);
    EXPECT_EQ(cellAt(frame, frame.left, frame.top).foreground, kWhite);
    // The first update clears the terminal once and writes the drawn cells.
    const std::string update = frameUpdate(TerminalFrame{}, frame, ColourDepth::kTrueColour);
    // rfind with position 0 succeeds only at the very start, which makes this a prefix check.
    // Terminal positions count from 1, hence the + 1 on both.
    EXPECT_EQ(update.rfind("\x1b[0m\x1b[2J\x1b[" + std::to_string(frame.top + 1) + ";" +
                               std::to_string(frame.left + 1) + "H",
                           0),
              0u);
  }
}

// A text cell is 8x8 pixels and takes two terminal columns. The character goes into the left one;
// the right one stays blank unless the glyph has an arm that reaches the cell's right edge, as
// codes 196 and 218 do.
TEST(TerminalRender, CompactCellShowsAGlyphInOneColourOnColourZeroAsItsCharacter) {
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
  const std::array<Rgb, 4> colours{kDarkGrey, kLightCyan, kLightMagenta, kWhite};
  for (const Case& testCase : cases) {
    ScreenFixture screen;
    screen.glyph(3, 5, testCase.code, testCase.colour);
    const Rgb foreground = colours[testCase.colour];
    // A blank is expected with its foreground equal to its background. Cells compare by both
    // colours, so a leftover foreground would make two identical looking blanks differ.
    const auto shown = [&](char32_t character) {
      return character == U' ' ? TerminalCell{U' ', kDarkGrey, kDarkGrey}
                               : TerminalCell{character, foreground, kDarkGrey};
    };
    // A recognised glyph shows as its character in either set; the sets differ only for pixels
    // that match no glyph.
    for (const CharacterSet characters : {kUnicode, kBlocks}) {
      // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
      // commas inside the braces.
      EXPECT_EQ(compactCell(screen.graphicsView(), 3, 5, characters),
                (CompactCell{shown(testCase.left), shown(testCase.right)}))
          << testCase.name;
    }
  }
}

TEST(TerminalRender, CompactSolidCellsAreBlanksInTheirColour) {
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
      // The 8 added to x moves the square to text column 1, the cell that compactCell is asked for
      // below.
      for (int x = 0; x < 8; ++x) screen.set(8 + x, y, testCase.colour);
    }
    const TerminalCell blank{U' ', testCase.shown, testCase.shown};
    EXPECT_EQ(compactCell(screen.graphicsView(), 0, 1, kUnicode), (CompactCell{blank, blank}))
        << testCase.name;
  }
}

TEST(TerminalRender, CompactGridLinesStayLinesAndTextBesideThemStays) {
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
  // The column of a vertical line picks the half it appears in: x from 0 to 3 is the left one, 4
  // to 7 the right one. A divider at x = 1 therefore takes the left half and pushes the '7' into
  // the right, while one at x = 6 leaves the 'a' in place. Horizontal lines that go on past the
  // vertical one fill the other half with a dash.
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
    screen.glyph(4, 7, testCase.code, 3);
    for (const Line& line : testCase.lines) {
      for (int y = line.y0; y <= line.y1; ++y) {
        // 56 and 32 are the cell's corner: column 7 and row 4, times 8. Lines overwrite the glyph
        // where they cross it.
        for (int x = line.x0; x <= line.x1; ++x) screen.set(56 + x, 32 + y, 1);
      }
    }
    for (const CharacterSet characters : {kUnicode, kBlocks}) {
      const CompactCell cell = compactCell(screen.graphicsView(), 4, 7, characters);
      EXPECT_EQ(cell.left.character, testCase.left) << testCase.name;
      EXPECT_EQ(cell.right.character, testCase.right) << testCase.name;
      // Text keeps its colour, lines theirs.
      for (const TerminalCell& half : {cell.left, cell.right}) {
        // A blank has no visible foreground to check.
        if (half.character == U' ') continue;
        // U+2500 to U+257F is Unicode's box drawing block, which tells a line from a letter
        // without repeating the table.
        const bool box = half.character >= U'\u2500' && half.character <= U'\u257F';
        EXPECT_EQ(half.foreground, box ? kLightCyan : kWhite) << testCase.name;
      }
    }
  }
}

TEST(TerminalRender, CompactCellShowsEverythingElseInItsTwoMainColours) {
  // A letter with one stray pixel of another colour is no longer a glyph:
  // braille dots, or blocks where the font has no braille.
  ScreenFixture stray;
  stray.glyph(0, 0, 'A', 3);
  // The stray pixel lies in the right half, so the left one still holds nothing but white on dark
  // grey.
  stray.set(7, 7, 2);
  const CompactCell dotted = compactCell(stray.graphicsView(), 0, 0, kUnicode);
  // U+2800 is the braille character without dots, so the range starts one later. The exact dots
  // depend on the font and are left open.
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
  // Half a cell is 4x8 pixels, which gives 2x4 dots of 2x2 pixels. Pixel (1, 3) is dot column 0,
  // row 1, with bit 0x02, hence U+2802. Pixel (7, 7) is in the right half, where x counts as 3:
  // column 1, row 3, bit 0x80.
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
    // Flipping the lowest bit of x gives the neighbour in the same 2x2 block, 2 to 3 or 3 to 2, so
    // both pixels light one dot and the other half stays blank.
    screen.set(8 * 10 + (dot.x ^ 1), 8 * 2 + dot.y, 1);
    const CompactCell cell = compactCell(screen.graphicsView(), 2, 10, kUnicode);
    EXPECT_EQ(cell.left.character, dot.left) << dot.x << "," << dot.y;
    EXPECT_EQ(cell.right.character, dot.right) << dot.x << "," << dot.y;
  }
}

TEST(TerminalRender, CompactFrameShowsTheGridCentredAndDropsRow25On24Rows) {
  ScreenFixture screen;
  screen.glyph(0, 0, 'D', 3);
  screen.glyph(23, 39, 'x', 3);
  screen.glyph(24, 0, 'z', 3);

  // 24 rows hold text rows 0 to 23, so the 'z' in row 24 has no place here and only shows in the
  // larger frame below.
  const TerminalFrame small = renderFrame(screen.graphicsView(), {80, 24}, kUnicode);
  ASSERT_EQ(small.cells.size(), 80u * 24u);
  EXPECT_EQ(cellAt(small, 0, 0), (TerminalCell{U'D', kWhite, kDarkGrey}));
  EXPECT_EQ(cellAt(small, 1, 0).character, U' ');
  // Text column 39 starts at terminal column 78, two columns for each text column.
  EXPECT_EQ(cellAt(small, 78, 23).character, U'x');
  // An empty cell inside the picture has the screen's background colour, unlike the black margin.
  EXPECT_EQ(cellAt(small, 2, 5), (TerminalCell{U' ', kDarkGrey, kDarkGrey}));

  const TerminalFrame large = renderFrame(screen.graphicsView(), {100, 31}, kUnicode);
  EXPECT_EQ(large.cells.size(), 80u * 25u);
  // 100x31 leaves a margin of (100 - 80) / 2 = 10 columns and (31 - 25) / 2 = 3 rows, which puts
  // row 24 at 27.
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
  // The margin is 5 on each side: (330 - 320) / 2 and (110 - 100) / 2.
  const TerminalFrame frame = renderFrame(screen.graphicsView(), {330, 110}, kUnicode);
  EXPECT_EQ(cellAt(frame, 5, 5), (TerminalCell{U'▀', kWhite, kDarkGrey}));
  // Upper pixels become the foreground of the half block and lower ones its background. Row 199 is
  // the lower half of cell row 99, so its cyan is the background.
  EXPECT_EQ(cellAt(frame, 5 + 319, 5 + 99), (TerminalCell{U'▀', kDarkGrey, kLightCyan}));
  // Rows 10 and 11 share cell row 5. Equal halves become a blank, not a half block in one colour.
  EXPECT_EQ(cellAt(frame, 5 + 5, 5 + 5), (TerminalCell{U' ', kLightMagenta, kLightMagenta}));
  EXPECT_EQ(cellAt(frame, 6, 6), (TerminalCell{U' ', kDarkGrey, kDarkGrey}));
  EXPECT_EQ(cellAt(frame, 4, 5), TerminalCell{});  // margin
}

// A screen whose every 2x4 block holds two colours in a pattern of its own.
ScreenFixture twoColourBlocks() {
  ScreenFixture screen;
  // A fixed start value makes the pattern the same in each run. The unsigned multiplication below
  // wraps by definition, so platforms with 32-bit unsigned agree on it.
  unsigned seed = 12345;
  for (int top = 0; top < kScreenHeightPx; top += 4) {
    for (int left = 0; left < kScreenWidthPx; left += 2) {
      seed = seed * 1103515245u + 12345u;
      const std::uint8_t first = static_cast<std::uint8_t>((seed >> 8) & 3);
      // Adds 1, 2 or 3 and wraps at 4, so the second colour never equals the first: with first 3
      // and a remainder of 1, (3 + 1 + 1) & 3 is 1.
      const std::uint8_t second = static_cast<std::uint8_t>((first + 1 + ((seed >> 12) % 3)) & 3);
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 2; ++x) {
          // Bits 16 to 23 hold one choice for each of the eight pixels, at 2 * y + x.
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
  // Has to come before the braille arithmetic: a space minus U+2800 wraps around and would read as
  // a lit dot.
  if (cell.character == U' ') return cell.background;
  bool on = false;
  if (braille) {
    // Indexed by x, then y. The fourth row was added to braille later than the first three, which
    // is why its bits are 0x40 and 0x80.
    constexpr std::array<std::array<unsigned, 4>, 2> kBits{
        {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}}};
    on = ((cell.character - U'\u2800') &
          kBits[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]) != 0;
  } else {
    // The position of a character is its mask: 1 for upper left, 2 upper right, 4 lower left, 8
    // lower right. The left half block stands at 5 = 1 + 4. Reordering the string breaks the
    // lookup.
    const std::u32string quadrants = U" ▘▝▀▖▌▞▛▗▚▐▜▄▙▟█";
    const std::size_t mask = quadrants.find(cell.character);
    // Not an ASSERT, since those return without a value and this function has to return a colour.
    EXPECT_NE(mask, std::u32string::npos) << int(cell.character);
    on = ((mask >> (2 * y + x)) & 1) != 0;
  }
  return on ? cell.foreground : cell.background;
}

TEST(TerminalRender, QuadrantAndDotLayoutsShowEveryTwoColourBlockExactly) {
  const ScreenFixture screen = twoColourBlocks();
  const ScreenView view = screen.graphicsView();
  struct Case {
    TerminalSize size;
    int blockHeight;
    bool braille;
  };
  // One size for each layout. 200x60 also has margins, 20 columns and 5 rows, so the offsets below
  // are put to use.
  for (const Case& testCase : {Case{{160, 100}, 2, false}, Case{{200, 60}, 4, true}}) {
    const TerminalFrame frame = renderFrame(view, testCase.size, kUnicode);
    // Counting gives one message for a broken layout instead of up to 64000.
    int wrong = 0;
    for (int y = 0; y < kScreenHeightPx; ++y) {
      for (int x = 0; x < kScreenWidthPx; ++x) {
        // cellAt returns by value; binding the result to a const reference keeps it alive for this
        // pass of the loop.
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

TEST(TerminalRender, BlocksOnlyLayoutsUseNoBrailleAndNoQuadrants) {
  const ScreenFixture screen = twoColourBlocks();
  const std::u32string allowed = U" ▀▌";
  // One size for each of the four layouts: exact, quadrant, dots and compact.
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
  // The left two pixels of a 2x2 block, which a left half block shows without loss.
  halves.set(0, 0, 3);
  halves.set(0, 1, 3);
  const TerminalFrame frame = renderFrame(halves.graphicsView(), {160, 100}, kBlocks);
  EXPECT_EQ(cellAt(frame, 0, 0), (TerminalCell{U'▌', kWhite, kDarkGrey}));
}

TEST(TerminalRender, TextScreenShowsOneColumnPerTextColumnAt80AndTwoAt40) {
  ScreenFixture screen;
  const std::string line = "Gracias por usar este programa";
  for (std::size_t index = 0; index < line.size(); ++index) {
    screen.cells[index] = static_cast<std::uint8_t>(line[index]);
  }
  screen.cells[kMaxTextColumns + 79] = 130;  // é, last column of row 2

  const TerminalFrame wide = renderFrame(screen.textView(80), {80, 24}, kUnicode);
  // The line has 30 characters; the 31st compared is the blank that follows it.
  EXPECT_EQ(rowText(wide, 0).substr(0, 31), U"Gracias por usar este programa ");
  EXPECT_EQ(cellAt(wide, 79, 1), (TerminalCell{U'é', kLightGrey, kBlack}));
  EXPECT_EQ(cellAt(wide, 0, 2).character, U' ');  // code 0 shows as a blank

  const TerminalFrame narrow = renderFrame(screen.textView(40), {80, 24}, kUnicode);
  // At 40 columns a blank follows each character, so the line spreads over the full 80 terminal
  // columns.
  EXPECT_EQ(rowText(narrow, 0).substr(0, 8), U"G r a c ");
}

TEST(TerminalRender, TooSmallTerminalShowsANoticeInSpanish) {
  ScreenFixture screen;
  const TerminalFrame frame = renderFrame(screen.graphicsView(), {100, 10}, kUnicode);
  // The notice stands in the middle row, (10 - 1) / 2 = 4, and names both the needed and the
  // present size.
  EXPECT_NE(rowText(frame, 4).find(U"demasiado pequeña: necesita 80x24 (tiene 100x10)"),
            std::u32string::npos);
  // Cut to the terminal's width when it is narrower still.
  const TerminalFrame narrow = renderFrame(screen.textView(80), {20, 30}, kUnicode);
  // Only the notice's own row is stored, cut to 20 cells. It is in row (30 - 1) / 2 = 14, and a
  // text screen gets the same wording as a graphics one.
  EXPECT_EQ(narrow.cells.size(), 20u);
  EXPECT_EQ(rowText(narrow, 14), U"La terminal es demas");
}

TEST(TerminalRender, UpdateWritesOnlyChangedCells) {
  ScreenFixture screen;
  const TerminalFrame first = renderFrame(screen.graphicsView(), {80, 24}, kUnicode);
  const std::string whole = frameUpdate(TerminalFrame{}, first, ColourDepth::kTrueColour);
  EXPECT_EQ(whole.rfind("\x1b[0m\x1b[2J", 0), 0u);
  // Blanks need only a background, so this sequence sets no foreground.
  EXPECT_NE(whole.find("\x1b[48;2;85;85;85m"), std::string::npos);

  EXPECT_EQ(frameUpdate(first, first, ColourDepth::kTrueColour), "");

  // Text column 3 starts at terminal column 6, which is 7 when counted from 1, and row 2 becomes
  // 3.
  screen.glyph(2, 3, 'Q', 3);
  const TerminalFrame second = renderFrame(screen.graphicsView(), {80, 24}, kUnicode);
  // Only row 3, terminal column 7 changes (its right neighbour stays blank).
  EXPECT_EQ(frameUpdate(first, second, ColourDepth::kTrueColour),
            "\x1b[3;7H\x1b[38;2;255;255;255;48;2;85;85;85mQ");
  EXPECT_EQ(frameUpdate(first, second, ColourDepth::k256), "\x1b[3;7H\x1b[38;5;231;48;5;240mQ");
  // White and dark grey are the bright white and the bright black of ANSI.
  EXPECT_EQ(frameUpdate(first, second, ColourDepth::k16), "\x1b[3;7H\x1b[97;100mQ");

  // A resize redraws everything.
  const TerminalFrame resized = renderFrame(screen.graphicsView(), {81, 24}, kUnicode);
  // At 81 columns the margin is (81 - 80) / 2 = 0, so the picture has not moved; the new size
  // alone forces the redraw.
  EXPECT_EQ(frameUpdate(second, resized, ColourDepth::kTrueColour).rfind("\x1b[0m\x1b[2J", 0), 0u);
}

TEST(TerminalRender, UpdateKeepsColoursAndCursorAcrossARun) {
  ScreenFixture screen;
  const TerminalFrame first = renderFrame(screen.graphicsView(), {80, 24}, kUnicode);
  // Code 196 fills both halves, so two of them make a run of four terminal columns. The 'b' in
  // text column 3 starts at terminal column 7, counted from 1, after a gap of two.
  screen.glyph(0, 0, 196, 3);
  screen.glyph(0, 1, 196, 3);
  screen.glyph(0, 3, 'b', 3);
  const TerminalFrame second = renderFrame(screen.graphicsView(), {80, 24}, kUnicode);
  // A run of changed cells needs one cursor move and one colour change; a gap
  // needs a move and no colours.
  EXPECT_EQ(frameUpdate(first, second, ColourDepth::kTrueColour),
            "\x1b[1;1H\x1b[38;2;255;255;255;48;2;85;85;85m\u2500\u2500\u2500\u2500\x1b[1;7Hb");
}

TEST(TerminalRender, ColourDepthAndTheColourSets) {
  // The first value decides only if it names true colour; "yes" falls through to the terminal
  // name. The name "linux" overrules even "truecolor", and null for either counts as not set.
  EXPECT_EQ(colourDepthOf("truecolor", "xterm-256color"), ColourDepth::kTrueColour);
  EXPECT_EQ(colourDepthOf("24bit", "screen-256color"), ColourDepth::kTrueColour);
  EXPECT_EQ(colourDepthOf(nullptr, "tmux-256color"), ColourDepth::k256);
  EXPECT_EQ(colourDepthOf("yes", "xterm-256color"), ColourDepth::k256);
  EXPECT_EQ(colourDepthOf(nullptr, "xterm"), ColourDepth::k16);
  EXPECT_EQ(colourDepthOf(nullptr, "linux"), ColourDepth::k16);
  EXPECT_EQ(colourDepthOf("truecolor", "linux"), ColourDepth::k16);
  EXPECT_EQ(colourDepthOf(nullptr, "vt100"), ColourDepth::k16);
  EXPECT_EQ(colourDepthOf(nullptr, nullptr), ColourDepth::k16);

  struct Case {
    Rgb colour;
    int index256;
    int ansi;
  };
  // The 256-colour index is the nearest entry. {170, 85, 0} is close to the cube's 175, 95, 0, so
  // 16 + 36 * 3 + 6 * 1 + 0 = 130. {85, 85, 85} is nearer to the grey ramp's 88 at 240 than to the
  // cube's 95. In the ANSI column, 8 and up are the bright colours.
  const std::vector<Case> cases{
      {{0, 0, 0}, 16, 0},        {{255, 255, 255}, 231, 15}, {{170, 170, 170}, 248, 7},
      {{85, 85, 85}, 240, 8},    {{255, 85, 85}, 203, 9},    {{85, 255, 255}, 87, 14},
      {{0, 0, 170}, 19, 4},      {{170, 85, 0}, 130, 3},     {{170, 0, 0}, 124, 1},
      {{255, 255, 85}, 227, 11}, {{85, 85, 255}, 63, 12},    {{0, 170, 170}, 37, 6},
  };
  for (const Case& testCase : cases) {
    // The components are widened to int for the message, or they would print as characters.
    EXPECT_EQ(colourIndex256(testCase.colour), testCase.index256)
        << int{testCase.colour.red} << "," << int{testCase.colour.green} << ","
        << int{testCase.colour.blue};
    EXPECT_EQ(ansiColourOf(testCase.colour), testCase.ansi)
        << int{testCase.colour.red} << "," << int{testCase.colour.green} << ","
        << int{testCase.colour.blue};
  }
}

}  // namespace
}  // namespace dalmoret
