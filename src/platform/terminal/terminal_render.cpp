/*
 * Turns a screen into a grid of terminal cells, and the difference between two grids into escape
 * sequences. renderFrame picks a text, exact, compact or notice drawing by the kind of screen and
 * the terminal size, and they all write through putCell. frameUpdate then compares the new frame
 * with the one last shown and emits only what changed, so the caller has to keep the frame it
 * wrote and pass it in next time. Frames hold full RGB colours; the reduction to 256 colours
 * happens only while the output is written.
 */
#include "platform/terminal/terminal_render.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "font/font.hpp"
#include "runtime/text.hpp"

namespace dalmoret {
namespace {

constexpr int kCellPx = 8;
constexpr int kCompactColumns = 80;  // 40 text columns, two terminal columns each
constexpr int kExactColumns = kScreenWidthPx;
// One terminal row shows two pixel rows, one in each half of its cells.
constexpr int kExactRows = kScreenHeightPx / 2;
constexpr int kFewestRows = kTextRows - 1;  // row 25 may be left out

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kLightGrey{170, 170, 170};
constexpr char32_t kUpperHalfBlock = U'\u2580';
constexpr char32_t kBrailleBlank = U'\u2800';

constexpr std::uint8_t kHorizontalLine = 196;
constexpr std::uint8_t kDoubleHorizontalLine = 205;

// An 8x8 pattern, rows top to bottom, bit 7 of each row byte the left pixel.
using Pattern = std::uint64_t;

Pattern patternOfGlyph(const Glyph& glyph) {
  Pattern pattern = 0;
  // The top row ends in the highest byte. compactCell packs pixels in this same order, and the two
  // must agree for the lookup to hit.
  for (const std::uint8_t row : glyph) pattern = (pattern << 8) | row;
  return pattern;
}

// Code of every glyph pattern of the font. Where glyphs look alike, the
// printable ASCII character wins, then the other graphic characters.
const std::unordered_map<Pattern, std::uint8_t>& codeOfPattern() {
  static const std::unordered_map<Pattern, std::uint8_t> codes = [] {
    std::unordered_map<Pattern, std::uint8_t> table;
    const auto add = [&table](int first, int last) {
      for (int code = first; code <= last; ++code) {
        // emplace leaves an existing entry alone, so the order of the calls below is the order of
        // preference: a pattern shared by codes 32 and 255 stays with 32.
        table.emplace(patternOfGlyph(glyphFont()[static_cast<std::size_t>(code)]),
                      static_cast<std::uint8_t>(code));
      }
    };
    add(32, 126);
    add(128, 255);
    add(1, 31);
    add(127, 127);
    add(0, 0);
    return table;
  }();
  return codes;
}

// The character a terminal shows for a code page 437 code; control
// characters (which the code page maps to themselves at 0) become blanks.
char32_t shownCharacter(std::uint8_t code) {
  const char32_t character = unicodeOfCode(code);
  // Sent as they are, these could act as terminal controls and move the cursor away from where
  // frameUpdate believes it is.
  if (character < 0x20 || (character >= 0x7F && character < 0xA0)) return U' ';
  return character;
}

// Bits of a glyph's rightmost or leftmost pixel column, one per row.
std::uint8_t glyphColumn(std::uint8_t code, int bit) {
  std::uint8_t column = 0;
  for (const std::uint8_t row : glyphFont()[code]) {
    // The top row's pixel ends in bit 7; bit 0 of a glyph row is the right edge.
    column = static_cast<std::uint8_t>((column << 1) | ((row >> bit) & 1));
  }
  return column;
}

// What the second terminal column of a two-column text cell shows: blocks
// and shades repeat, box drawing characters carry their horizontal arm on,
// everything else is a blank.
char32_t continuationOf(std::uint8_t code) {
  switch (code) {
    case 176:
    case 177:
    case 178:
    case 219:
    case 220:
    case 223:
      return shownCharacter(code);
    default:
      break;
  }
  if (code < 179 || code > 218) return U' ';
  // The arm is carried on only if the whole right edge equals that of the single or double line;
  // an edge lit in other rows gives a blank.
  const std::uint8_t rightEdge = glyphColumn(code, 0);
  if (rightEdge == 0) return U' ';
  if (rightEdge == glyphColumn(kHorizontalLine, 0)) return shownCharacter(kHorizontalLine);
  if (rightEdge == glyphColumn(kDoubleHorizontalLine, 0))
    return shownCharacter(kDoubleHorizontalLine);
  return U' ';
}

std::uint8_t pixelAt(const std::uint8_t* pixels, int x, int y) {
  // The mask keeps the value a valid index into the four colours and four counters that callers
  // use it for.
  return static_cast<std::uint8_t>(pixels[y * kScreenWidthPx + x] & 3);
}

// Braille dots of a 4x8 pixel half cell, each dot a 2x2 block.
char32_t brailleOf(const std::uint8_t* pixels, int left, int top) {
  // Dot bits by dot column and dot row (dots 1-3 and 7, then 4-6 and 8).
  constexpr std::array<std::array<unsigned, 4>, 2> kDotBits{
      {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}}};
  unsigned bits = 0;
  for (int dotColumn = 0; dotColumn < 2; ++dotColumn) {
    for (int dotRow = 0; dotRow < 4; ++dotRow) {
      const int x = left + 2 * dotColumn;
      const int y = top + 2 * dotRow;
      // One lit pixel of any colour other than 0 sets the dot. With only the top left 2x2 block
      // lit, the result is U+2801; with the whole left dot column lit, bits 01, 02, 04 and 40 give
      // U+2847.
      if ((pixelAt(pixels, x, y) | pixelAt(pixels, x + 1, y) | pixelAt(pixels, x, y + 1) |
           pixelAt(pixels, x + 1, y + 1)) != 0) {
        bits |= kDotBits[static_cast<std::size_t>(dotColumn)][static_cast<std::size_t>(dotRow)];
      }
    }
  }
  return kBrailleBlank + bits;
}

void putCell(TerminalFrame& frame, int column, int row, char32_t character, Rgb foreground,
             Rgb background) {
  // Clipping here lets callers draw without checking; renderNotice depends on it when the terminal
  // is narrower than its text.
  if (column < 0 || row < 0 || column >= frame.size.columns || row >= frame.size.rows) return;
  // A blank shows no foreground; keeping it equal to the background lets a
  // blank that only changed its unseen colour stay unwritten.
  frame.cells[static_cast<std::size_t>(row * frame.size.columns + column)] = {
      character, character == U' ' ? background : foreground, background};
}

int shownTextRows(TerminalSize size) { return std::min(kTextRows, size.rows); }

void renderCompact(const ScreenView& view, TerminalFrame& frame) {
  const int rows = shownTextRows(frame.size);
  // Centres the picture: at 100x30, left is 10 and top is 2.
  const int left = (frame.size.columns - kCompactColumns) / 2;
  const int top = (frame.size.rows - rows) / 2;
  const Rgb background = view.colours[0];
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < kCompactColumns / 2; ++column) {
      const CompactCell cell = compactCell(view.pixels, row, column);
      const Rgb foreground = view.colours[static_cast<std::size_t>(cell.colour)];
      putCell(frame, left + 2 * column, top + row, cell.left, foreground, background);
      putCell(frame, left + 2 * column + 1, top + row, cell.right, foreground, background);
    }
  }
}

void renderExact(const ScreenView& view, TerminalFrame& frame) {
  const int left = (frame.size.columns - kExactColumns) / 2;
  const int top = (frame.size.rows - kExactRows) / 2;
  for (int row = 0; row < kExactRows; ++row) {
    for (int x = 0; x < kExactColumns; ++x) {
      const Rgb upper = view.colours[pixelAt(view.pixels, x, 2 * row)];
      const Rgb lower = view.colours[pixelAt(view.pixels, x, 2 * row + 1)];
      if (upper == lower) {
        putCell(frame, left + x, top + row, U' ', lower, lower);
      } else {
        // The half block paints the upper pixel in the foreground; the lower one shows as the
        // background.
        putCell(frame, left + x, top + row, kUpperHalfBlock, upper, lower);
      }
    }
  }
}

void renderTextScreen(const ScreenView& view, TerminalFrame& frame) {
  const int textColumns = std::clamp(view.textColumns, 1, kMaxTextColumns);
  // Narrow screens get two terminal columns per character, so the drawn width never exceeds
  // kMaxTextColumns, which textScreenFits has already required.
  const int columnsPerCell = textColumns <= kMaxTextColumns / 2 ? 2 : 1;
  const int rows = shownTextRows(frame.size);
  const int left = (frame.size.columns - textColumns * columnsPerCell) / 2;
  const int top = (frame.size.rows - rows) / 2;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < textColumns; ++column) {
      const std::uint8_t code = view.cells[row * kMaxTextColumns + column];
      const int x = left + column * columnsPerCell;
      putCell(frame, x, top + row, shownCharacter(code), kLightGrey, kBlack);
      if (columnsPerCell == 2)
        putCell(frame, x + 1, top + row, continuationOf(code), kLightGrey, kBlack);
    }
  }
}

void renderNotice(TerminalFrame& frame) {
  const std::string notice = "Make the terminal at least 80x24 (it is " +
                             std::to_string(frame.size.columns) + "x" +
                             std::to_string(frame.size.rows) + ")";
  const int length = static_cast<int>(notice.size());
  const int left = std::max(0, (frame.size.columns - length) / 2);
  const int row = frame.size.rows / 2;
  for (int index = 0; index < length; ++index) {
    putCell(frame, left + index, row,
            static_cast<char32_t>(notice[static_cast<std::size_t>(index)]), kLightGrey, kBlack);
  }
}

void appendNumber(std::string& out, int number) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, result.ptr);
}

// Appends only the parameters; frameUpdate adds the surrounding escape. Layer 38 is the foreground
// and 48 the background, so light grey text is 38;2;170;170;170 in true colour and 38;5;248 with
// 256 colours.
void appendColour(std::string& out, int layer, Rgb colour, ColourDepth depth) {
  appendNumber(out, layer);
  if (depth == ColourDepth::k256) {
    out += ";5;";
    appendNumber(out, colourIndex256(colour));
    return;
  }
  out += ";2;";
  appendNumber(out, colour.red);
  out += ';';
  appendNumber(out, colour.green);
  out += ';';
  appendNumber(out, colour.blue);
}

int squaredDistance(Rgb a, int red, int green, int blue) {
  const int dr = a.red - red;
  const int dg = a.green - green;
  const int db = a.blue - blue;
  return dr * dr + dg * dg + db * db;
}

}  // namespace

TerminalLayout graphicsLayout(TerminalSize size) {
  if (size.columns >= kExactColumns && size.rows >= kExactRows) return TerminalLayout::kExact;
  if (size.columns >= kCompactColumns && size.rows >= kFewestRows) return TerminalLayout::kCompact;
  return TerminalLayout::kTooSmall;
}

bool textScreenFits(TerminalSize size) {
  return size.columns >= kMaxTextColumns && size.rows >= kFewestRows;
}

ColourDepth colourDepthOf(const char* colorterm, const char* term) {
  // COLORTERM outranks TERM, so xterm-256color still gets true colour when COLORTERM says
  // truecolor. With neither recognised, or both null, the answer is true colour.
  if (colorterm != nullptr &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
    return ColourDepth::kTrueColour;
  }
  if (term != nullptr && std::strstr(term, "256color") != nullptr) return ColourDepth::k256;
  return ColourDepth::kTrueColour;
}

// Finds the nearest colour in the 6x6x6 cube and in the grey ramp and returns the closer; a tie
// goes to the cube. For 170,170,170 the cube offers 175 in each channel, squared distance 75; the
// ramp gives step 16, grey 168, distance 12, so the index is 248.
int colourIndex256(Rgb colour) {
  constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};
  const auto nearestLevel = [&](int value) {
    int best = 0;
    for (int index = 1; index < 6; ++index) {
      if (std::abs(kCubeLevels[static_cast<std::size_t>(index)] - value) <
          std::abs(kCubeLevels[static_cast<std::size_t>(best)] - value)) {
        best = index;
      }
    }
    return best;
  };
  const int red = nearestLevel(colour.red);
  const int green = nearestLevel(colour.green);
  const int blue = nearestLevel(colour.blue);
  const int cubeDistance = squaredDistance(colour, kCubeLevels[static_cast<std::size_t>(red)],
                                           kCubeLevels[static_cast<std::size_t>(green)],
                                           kCubeLevels[static_cast<std::size_t>(blue)]);
  // The grey ramp 232-255 runs from 8 to 238 in steps of 10.
  const int average = (colour.red + colour.green + colour.blue) / 3;
  // Adding 5 rounds to the nearest step; the clamp holds averages near 0 or 255 on the ramp.
  const int step = std::clamp((average - 8 + 5) / 10, 0, 23);
  const int grey = 8 + 10 * step;
  if (squaredDistance(colour, grey, grey, grey) < cubeDistance) return 232 + step;
  return 16 + 36 * red + 6 * green + blue;
}

CompactCell compactCell(const std::uint8_t* pixels, int row, int column) {
  const int left = column * kCellPx;
  const int top = row * kCellPx;
  std::array<int, 4> counts{};
  for (int y = 0; y < kCellPx; ++y) {
    for (int x = 0; x < kCellPx; ++x) ++counts[pixelAt(pixels, left + x, top + y)];
  }
  int colourCount = 0;
  int dominant = 0;
  for (int colour = 1; colour <= 3; ++colour) {
    const int count = counts[static_cast<std::size_t>(colour)];
    if (count == 0) continue;
    ++colourCount;
    // The test for 0 is needed because counts[0] holds the background, which may be the largest
    // count. On a tie the higher number wins: 4 pixels each of colours 1 and 2 give 2.
    if (count >= counts[static_cast<std::size_t>(dominant)] || dominant == 0) dominant = colour;
  }
  if (colourCount == 0) return {U' ', U' ', 0};
  // Only a cell in a single colour over the background is looked up as text. A pattern the font
  // lacks falls through to Braille, as do cells of several colours, which are then shown in the
  // dominant one.
  if (colourCount == 1) {
    Pattern pattern = 0;
    for (int y = 0; y < kCellPx; ++y) {
      for (int x = 0; x < kCellPx; ++x) {
        pattern = (pattern << 1) | (pixelAt(pixels, left + x, top + y) != 0 ? 1u : 0u);
      }
    }
    const auto found = codeOfPattern().find(pattern);
    if (found != codeOfPattern().end()) {
      return {shownCharacter(found->second), continuationOf(found->second), dominant};
    }
  }
  return {brailleOf(pixels, left, top), brailleOf(pixels, left + kCellPx / 2, top), dominant};
}

TerminalFrame renderFrame(const ScreenView& view, TerminalSize size) {
  TerminalFrame frame;
  // A negative dimension could turn into a huge cell count in the conversion below.
  frame.size = {std::max(0, size.columns), std::max(0, size.rows)};
  frame.cells.assign(static_cast<std::size_t>(frame.size.columns * frame.size.rows),
                     TerminalCell{U' ', kBlack, kBlack});
  if (!view.graphics) {
    if (textScreenFits(frame.size)) {
      renderTextScreen(view, frame);
    } else {
      renderNotice(frame);
    }
    return frame;
  }
  switch (graphicsLayout(frame.size)) {
    case TerminalLayout::kExact:
      renderExact(view, frame);
      break;
    case TerminalLayout::kCompact:
      renderCompact(view, frame);
      break;
    case TerminalLayout::kTooSmall:
      renderNotice(frame);
      break;
  }
  return frame;
}

std::string frameUpdate(const TerminalFrame& shown, const TerminalFrame& next, ColourDepth depth) {
  std::string out;
  // Comparing the cell counts as well keeps shown.cells[index] below within bounds. After the
  // clear every cell is written, blanks included.
  const bool whole = !(shown.size == next.size) || shown.cells.size() != next.cells.size();
  if (whole) out += "\x1b[0m\x1b[2J";
  // No cell is at -1, so the first cell written gets an explicit position.
  int cursorRow = -1;
  int cursorColumn = -1;
  // Each update starts with unknown colours, so it does not depend on what was sent before it.
  bool foregroundKnown = false;
  bool backgroundKnown = false;
  Rgb foreground{};
  Rgb background{};
  const int columns = next.size.columns;
  for (int row = 0; row < next.size.rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const std::size_t index = static_cast<std::size_t>(row * columns + column);
      const TerminalCell& cell = next.cells[index];
      if (!whole && shown.cells[index] == cell) continue;
      // Neighbouring changed cells share one position; after a skipped cell the next one needs its
      // own. Terminal positions count from 1, so row 0, column 4 is sent as 1;5.
      if (row != cursorRow || column != cursorColumn) {
        out += "\x1b[";
        appendNumber(out, row + 1);
        out += ';';
        appendNumber(out, column + 1);
        out += 'H';
      }
      const bool setBackground = !backgroundKnown || !(background == cell.background);
      // A blank shows no foreground, so the remembered one stays as it is for the next visible
      // character.
      const bool setForeground =
          cell.character != U' ' && (!foregroundKnown || !(foreground == cell.foreground));
      if (setBackground || setForeground) {
        out += "\x1b[";
        if (setForeground) appendColour(out, 38, cell.foreground, depth);
        if (setForeground && setBackground) out += ';';
        if (setBackground) appendColour(out, 48, cell.background, depth);
        out += 'm';
        if (setForeground) {
          foreground = cell.foreground;
          foregroundKnown = true;
        }
        if (setBackground) {
          background = cell.background;
          backgroundKnown = true;
        }
      }
      appendUtf8(out, cell.character);
      cursorRow = row;
      // The last column leaves the cursor where the terminal decides.
      cursorColumn = column + 1 < columns ? column + 1 : -1;
    }
  }
  return out;
}

}  // namespace dalmoret
