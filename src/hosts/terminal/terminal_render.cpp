#include "hosts/terminal/terminal_render.hpp"

#include <algorithm>
#include <array>
#include <bit>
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
constexpr int kExactRows = kScreenHeightPx / 2;
constexpr int kQuadrantColumns = kScreenWidthPx / 2;
constexpr int kQuadrantRows = kScreenHeightPx / 2;
constexpr int kDotColumns = kScreenWidthPx / 2;
constexpr int kDotRows = kScreenHeightPx / 4;
constexpr int kFewestRows = kTextRows - 1;  // row 25 may be left out

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kLightGrey{170, 170, 170};
constexpr char32_t kUpperHalfBlock = U'\u2580';
constexpr char32_t kLeftHalfBlock = U'\u258C';
constexpr char32_t kBrailleBlank = U'\u2800';

constexpr std::uint8_t kHorizontalLine = 196;
constexpr std::uint8_t kDoubleHorizontalLine = 205;

// The sixteen screen colours, by number.
constexpr std::array<Rgb, 16> kStandardColours{{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

// An 8x8 pattern, rows top to bottom, bit 7 of each row byte the left pixel.
using Pattern = std::uint64_t;

Pattern patternOfGlyph(const Glyph& glyph) {
  Pattern pattern = 0;
  for (const std::uint8_t row : glyph) pattern = (pattern << 8) | row;
  return pattern;
}

constexpr Pattern bitOf(int x, int y) { return Pattern{1} << (63 - (8 * y + x)); }

// The codes tried when a pattern is looked up, in order of preference: where
// glyphs look alike, the printable ASCII character wins, then the other
// graphic characters.
const std::vector<std::uint8_t>& codesByPreference() {
  static const std::vector<std::uint8_t> codes = [] {
    std::vector<std::uint8_t> list;
    const auto add = [&list](int first, int last) {
      for (int code = first; code <= last; ++code) list.push_back(static_cast<std::uint8_t>(code));
    };
    add(32, 126);
    add(128, 255);
    add(1, 31);
    add(127, 127);
    add(0, 0);
    return list;
  }();
  return codes;
}

// Code of every glyph pattern of the font.
const std::unordered_map<Pattern, std::uint8_t>& codeOfPattern() {
  static const std::unordered_map<Pattern, std::uint8_t> codes = [] {
    std::unordered_map<Pattern, std::uint8_t> table;
    for (const std::uint8_t code : codesByPreference()) {
      table.emplace(patternOfGlyph(glyphFont()[code]), code);
    }
    return table;
  }();
  return codes;
}

// The glyph whose pixels agree with `pattern` everywhere outside `unknown`.
const std::uint8_t* glyphMatching(Pattern pattern, Pattern unknown) {
  const auto found = codeOfPattern().find(pattern);
  if (found != codeOfPattern().end()) return &found->second;
  if (unknown == 0) return nullptr;
  for (const std::uint8_t& code : codesByPreference()) {
    if ((patternOfGlyph(glyphFont()[code]) & ~unknown) == pattern) return &code;
  }
  return nullptr;
}

// The character a terminal shows for a code page 437 code; control
// characters (which the code page maps to themselves at 0) become blanks.
char32_t shownCharacter(std::uint8_t code) {
  const char32_t character = unicodeOfCode(code);
  if (character < 0x20 || (character >= 0x7F && character < 0xA0)) return U' ';
  return character;
}

// Bits of a glyph's rightmost pixel column, one per row.
std::uint8_t glyphRightEdge(std::uint8_t code) {
  std::uint8_t column = 0;
  for (const std::uint8_t row : glyphFont()[code]) {
    column = static_cast<std::uint8_t>((column << 1) | (row & 1));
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
  const std::uint8_t rightEdge = glyphRightEdge(code);
  if (rightEdge == 0) return U' ';
  if (rightEdge == glyphRightEdge(kHorizontalLine)) return shownCharacter(kHorizontalLine);
  if (rightEdge == glyphRightEdge(kDoubleHorizontalLine))
    return shownCharacter(kDoubleHorizontalLine);
  return U' ';
}

// A light box drawing character with the given arms; a lone arm shows as
// the whole line, since not every font has the half lines.
char32_t boxCharacter(bool up, bool down, bool left, bool right) {
  constexpr std::array<char32_t, 16> kBoxes{
      U' ',      U'\u2502', U'\u2502', U'\u2502', U'\u2500', U'\u2518', U'\u2510', U'\u2524',
      U'\u2500', U'\u2514', U'\u250C', U'\u251C', U'\u2500', U'\u2534', U'\u252C', U'\u253C'};
  const unsigned index = (up ? 1u : 0u) | (down ? 2u : 0u) | (left ? 4u : 0u) | (right ? 8u : 0u);
  return kBoxes[index];
}

std::uint8_t pixelAt(const std::uint8_t* pixels, int x, int y) {
  return static_cast<std::uint8_t>(pixels[y * kScreenWidthPx + x] & 3);
}

// The colour numbers of one text cell, [y][x].
using CellPixels = std::array<std::array<std::uint8_t, kCellPx>, kCellPx>;

CellPixels cellPixels(const std::uint8_t* pixels, int row, int column) {
  CellPixels cell{};
  for (int y = 0; y < kCellPx; ++y) {
    for (int x = 0; x < kCellPx; ++x) {
      cell[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
          pixelAt(pixels, column * kCellPx + x, row * kCellPx + y);
    }
  }
  return cell;
}

std::uint8_t at(const CellPixels& cell, int x, int y) {
  return cell[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
}

// The two colour numbers a block of pixels is shown in: the most frequent
// one, then the next (the same when the block has one colour). Ties go to
// the lower number.
struct ColourPair {
  std::uint8_t first;
  std::uint8_t second;
};

ColourPair twoMostFrequent(const std::array<int, 4>& counts) {
  std::uint8_t first = 0;
  for (std::uint8_t colour = 1; colour < 4; ++colour) {
    if (counts[colour] > counts[first]) first = colour;
  }
  std::uint8_t second = first;
  for (std::uint8_t colour = 0; colour < 4; ++colour) {
    if (colour == first || counts[colour] == 0) continue;
    if (second == first || counts[colour] > counts[second]) second = colour;
  }
  return {first, second};
}

int squaredDistance(Rgb a, int red, int green, int blue) {
  const int dr = a.red - red;
  const int dg = a.green - green;
  const int db = a.blue - blue;
  return dr * dr + dg * dg + db * db;
}

int squaredDistance(Rgb a, Rgb b) { return squaredDistance(a, b.red, b.green, b.blue); }

// Whether colour number `colour` shows closer to `toward` than to `away`
// (the two colours a cell is drawn in).
bool showsAs(const ScreenView& view, std::uint8_t colour, std::uint8_t toward, std::uint8_t away) {
  if (colour == toward) return true;
  if (colour == away) return false;
  return squaredDistance(view.colours[colour], view.colours[toward]) <
         squaredDistance(view.colours[colour], view.colours[away]);
}

TerminalCell blankIn(Rgb colour) { return {U' ', colour, colour}; }

// A cell in two colours; a blank takes its background as foreground, so two
// blanks that look alike compare equal.
TerminalCell shownCell(char32_t character, Rgb foreground, Rgb background) {
  if (character == U' ') return blankIn(background);
  return {character, foreground, background};
}

// Braille dots for 2x4 blocks (each dot one pixel or a block of them), bit
// by dot column and row: dots 1-3 and 7, then 4-6 and 8.
constexpr std::array<std::array<unsigned, 4>, 2> kDotBits{
    {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}}};

// One half (4x8 pixels) of a compact cell that is not text: braille dots for
// 2x2 blocks that hold anything but the cell's main colour, or with
// kBlocksAndLines an upper half block for its upper and lower 4x4 parts.
TerminalCell compactHalf(const ScreenView& view, const CellPixels& cell, int left,
                         ColourPair colours, CharacterSet characters) {
  const Rgb main = view.colours[colours.first];
  const Rgb other = view.colours[colours.second];
  const auto blockMarked = [&](int x0, int y0, int width, int height) {
    for (int y = y0; y < y0 + height; ++y) {
      for (int x = x0; x < x0 + width; ++x) {
        if (at(cell, x, y) != colours.first) return true;
      }
    }
    return false;
  };
  if (characters == CharacterSet::kBlocksAndLines) {
    const bool upper = blockMarked(left, 0, 4, 4);
    const bool lower = blockMarked(left, 4, 4, 4);
    if (upper == lower) return blankIn(upper ? other : main);
    return {kUpperHalfBlock, upper ? other : main, upper ? main : other};
  }
  unsigned bits = 0;
  for (int dotColumn = 0; dotColumn < 2; ++dotColumn) {
    for (int dotRow = 0; dotRow < 4; ++dotRow) {
      if (blockMarked(left + 2 * dotColumn, 2 * dotRow, 2, 2)) {
        bits |= kDotBits[static_cast<std::size_t>(dotColumn)][static_cast<std::size_t>(dotRow)];
      }
    }
  }
  if (bits == 0) return blankIn(main);
  return {kBrailleBlank + bits, other, main};
}

// One-pixel lines of one colour through a text cell: a vertical line at
// column `x` with arms up and down from row `y`, a horizontal line at row `y`
// with arms left and right from column `x`. Absent lines have -1.
struct CellLines {
  int x = -1;
  int y = -1;
  bool up = false;
  bool down = false;
  bool left = false;
  bool right = false;
  Pattern pixels = 0;
};

// Lines shorter than this are taken for parts of a glyph.
constexpr int kShortestArm = 3;

bool columnRun(const CellPixels& cell, std::uint8_t colour, int x, int from, int to) {
  for (int y = from; y <= to; ++y) {
    if (at(cell, x, y) != colour) return false;
  }
  return true;
}

bool rowRun(const CellPixels& cell, std::uint8_t colour, int y, int from, int to) {
  for (int x = from; x <= to; ++x) {
    if (at(cell, x, y) != colour) return false;
  }
  return true;
}

// The lines of `colour` at column `x` and row `y` (either may be -1), with
// every arm that is there and long enough; none when neither line is.
CellLines linesAt(const CellPixels& cell, std::uint8_t colour, int x, int y) {
  CellLines lines;
  lines.x = x;
  lines.y = y;
  if (x >= 0 && y < 0) {
    if (!columnRun(cell, colour, x, 0, kCellPx - 1)) return {};
    lines.up = lines.down = true;
  } else if (y >= 0 && x < 0) {
    if (!rowRun(cell, colour, y, 0, kCellPx - 1)) return {};
    lines.left = lines.right = true;
  } else {
    // An arm runs from the crossing to the edge of the cell; the longer arm
    // of each line must be long enough not to be part of a glyph.
    lines.up = y > 0 && columnRun(cell, colour, x, 0, y);
    lines.down = y < kCellPx - 1 && columnRun(cell, colour, x, y, kCellPx - 1);
    lines.left = x > 0 && rowRun(cell, colour, y, 0, x);
    lines.right = x < kCellPx - 1 && rowRun(cell, colour, y, x, kCellPx - 1);
    const int vertical = std::max(lines.up ? y + 1 : 0, lines.down ? kCellPx - y : 0);
    const int horizontal = std::max(lines.left ? x + 1 : 0, lines.right ? kCellPx - x : 0);
    if (vertical < kShortestArm || horizontal < kShortestArm) return {};
  }
  if (lines.up || lines.down) {
    for (int row = lines.up ? 0 : y; row <= (lines.down ? kCellPx - 1 : y); ++row) {
      lines.pixels |= bitOf(x, row);
    }
  }
  if (lines.left || lines.right) {
    for (int column = lines.left ? 0 : x; column <= (lines.right ? kCellPx - 1 : x); ++column) {
      lines.pixels |= bitOf(column, y);
    }
  }
  return lines;
}

// A text cell seen as lines of colour `lineColour` over a glyph of one
// colour on colour 0 (or over nothing): the two terminal cells, or false.
bool showLinesOverGlyph(const ScreenView& view, const CellPixels& cell, std::uint8_t lineColour,
                        CompactCell& shown) {
  CellLines best;
  std::uint8_t bestCode = ' ';
  std::uint8_t bestColour = 0;
  for (int x = -1; x < kCellPx; ++x) {
    for (int y = -1; y < kCellPx; ++y) {
      if (x < 0 && y < 0) continue;
      const CellLines lines = linesAt(cell, lineColour, x, y);
      if (lines.pixels == 0 || std::popcount(lines.pixels) <= std::popcount(best.pixels)) continue;
      // What is left must be one glyph in one colour on colour 0; the
      // glyph's pixels under the lines are unknown.
      Pattern rest = 0;
      std::uint8_t restColour = 0;
      bool oneColour = true;
      for (int row = 0; row < kCellPx && oneColour; ++row) {
        for (int column = 0; column < kCellPx; ++column) {
          const std::uint8_t colour = at(cell, column, row);
          if ((lines.pixels & bitOf(column, row)) != 0 || colour == 0) continue;
          if (restColour != 0 && colour != restColour) {
            oneColour = false;
            break;
          }
          restColour = colour;
          rest |= bitOf(column, row);
        }
      }
      if (!oneColour) continue;
      const std::uint8_t* code = glyphMatching(rest, lines.pixels);
      if (code == nullptr) continue;
      best = lines;
      bestCode = *code;
      bestColour = restColour;
    }
  }
  if (best.pixels == 0) return false;
  const Rgb background = view.colours[0];
  const Rgb line = view.colours[lineColour];
  const bool horizontal = best.y >= 0;
  // The half that holds the vertical line shows the crossing; the other
  // half carries the horizontal line on, or shows the glyph.
  TerminalCell halves[2];
  const int verticalHalf = best.x < 0 ? -1 : best.x / (kCellPx / 2);
  for (int half = 0; half < 2; ++half) {
    char32_t character = U' ';
    if (half == verticalHalf) {
      character = boxCharacter(best.up, best.down, best.left, best.right);
    } else if (horizontal && (verticalHalf < 0 || (half == 0 ? best.left : best.right))) {
      character = boxCharacter(false, false, true, true);
    }
    halves[half] = shownCell(character, line, background);
  }
  const char32_t glyph = shownCharacter(bestCode);
  if (glyph != U' ') {
    const int glyphHalf = verticalHalf == 0 ? 1 : 0;
    halves[glyphHalf] = shownCell(glyph, view.colours[bestColour], background);
  }
  shown = {halves[0], halves[1]};
  return true;
}

void putCell(TerminalFrame& frame, int column, int row, TerminalCell cell) {
  if (column < 0 || row < 0 || column >= frame.width || row >= frame.height) return;
  frame.cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(frame.width) +
              static_cast<std::size_t>(column)] = cell;
}

// Centres an area of `width` x `height` cells (cut to the terminal) and
// fills it with black blanks.
void placeArea(TerminalFrame& frame, int width, int height) {
  frame.width = std::min(width, frame.size.columns);
  frame.height = std::min(height, frame.size.rows);
  frame.left = (frame.size.columns - frame.width) / 2;
  frame.top = (frame.size.rows - frame.height) / 2;
  frame.cells.assign(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height),
                     blankIn(kBlack));
}

int shownTextRows(TerminalSize size) { return std::min(kTextRows, size.rows); }

void renderCompact(const ScreenView& view, TerminalFrame& frame, CharacterSet characters) {
  placeArea(frame, kCompactColumns, shownTextRows(frame.size));
  for (int row = 0; row < frame.height; ++row) {
    for (int column = 0; column < kCompactColumns / 2; ++column) {
      const CompactCell cell = compactCell(view, row, column, characters);
      putCell(frame, 2 * column, row, cell.left);
      putCell(frame, 2 * column + 1, row, cell.right);
    }
  }
}

void renderExact(const ScreenView& view, TerminalFrame& frame) {
  placeArea(frame, kExactColumns, kExactRows);
  for (int row = 0; row < kExactRows; ++row) {
    for (int x = 0; x < kExactColumns; ++x) {
      const Rgb upper = view.colours[pixelAt(view.pixels, x, 2 * row)];
      const Rgb lower = view.colours[pixelAt(view.pixels, x, 2 * row + 1)];
      putCell(frame, x, row, shownCell(upper == lower ? U' ' : kUpperHalfBlock, upper, lower));
    }
  }
}

// Pixels of a block of the screen in at most two colours: the mask of the
// pixels shown in `foreground`, bit by bit in reading order.
struct TwoColourBlock {
  unsigned mask;
  std::uint8_t foreground;
  std::uint8_t background;
};

TwoColourBlock twoColourBlock(const ScreenView& view, int left, int top, int width, int height) {
  std::array<int, 4> counts{};
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) ++counts[pixelAt(view.pixels, x, y)];
  }
  const ColourPair pair = twoMostFrequent(counts);
  // The main colour is the background, so lines and letters (the fewer
  // pixels) are drawn as the character's shape.
  TwoColourBlock block{0, pair.second, pair.first};
  unsigned bit = 1;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x, bit <<= 1) {
      if (pair.second != pair.first &&
          showsAs(view, pixelAt(view.pixels, x, y), pair.second, pair.first)) {
        block.mask |= bit;
      }
    }
  }
  return block;
}

// 2x2 pixels a cell. Quadrant masks: bit 0 upper left, 1 upper right, 2
// lower left, 3 lower right.
TerminalCell quadrantCell(const ScreenView& view, int x, int y, CharacterSet characters) {
  constexpr std::array<char32_t, 16> kQuadrants{
      U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
      U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588'};
  TwoColourBlock block = twoColourBlock(view, x, y, 2, 2);
  const Rgb foreground = view.colours[block.foreground];
  const Rgb background = view.colours[block.background];
  if (block.mask == 0) return blankIn(background);
  if (characters == CharacterSet::kUnicode) {
    return shownCell(kQuadrants[block.mask], foreground, background);
  }
  // Only the halves: the nearest of them, upper and left halves first.
  struct Shape {
    unsigned mask;
    char32_t character;
    bool swapped;  // the foreground fills the other half
  };
  constexpr std::array<Shape, 6> kShapes{{{3, kUpperHalfBlock, false},
                                          {12, kUpperHalfBlock, true},
                                          {5, kLeftHalfBlock, false},
                                          {10, kLeftHalfBlock, true},
                                          {0, U' ', false},
                                          {15, U' ', true}}};
  const Shape* nearest = &kShapes[0];
  for (const Shape& shape : kShapes) {
    if (std::popcount(shape.mask ^ block.mask) < std::popcount(nearest->mask ^ block.mask)) {
      nearest = &shape;
    }
  }
  if (nearest->character == U' ') return blankIn(nearest->swapped ? foreground : background);
  return nearest->swapped ? shownCell(nearest->character, background, foreground)
                          : shownCell(nearest->character, foreground, background);
}

// 2x4 pixels a cell: braille dots, or with kBlocksAndLines an upper half
// block for the upper and lower 2x2 pixels.
TerminalCell dotCell(const ScreenView& view, int x, int y, CharacterSet characters) {
  const TwoColourBlock block = twoColourBlock(view, x, y, 2, 4);
  const Rgb foreground = view.colours[block.foreground];
  const Rgb background = view.colours[block.background];
  if (block.mask == 0) return blankIn(background);
  if (characters == CharacterSet::kBlocksAndLines) {
    const bool upper = std::popcount(block.mask & 0x0Fu) >= 2;
    const bool lower = std::popcount(block.mask & 0xF0u) >= 2;
    if (upper == lower) return blankIn(upper ? foreground : background);
    return upper ? shownCell(kUpperHalfBlock, foreground, background)
                 : shownCell(kUpperHalfBlock, background, foreground);
  }
  unsigned bits = 0;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 2; ++column) {
      if ((block.mask & (1u << (2 * row + column))) != 0) {
        bits |= kDotBits[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
      }
    }
  }
  return shownCell(kBrailleBlank + bits, foreground, background);
}

void renderBlocks(const ScreenView& view, TerminalFrame& frame, int width, int height,
                  CharacterSet characters,
                  TerminalCell (*cellOf)(const ScreenView&, int, int, CharacterSet)) {
  placeArea(frame, width, height);
  const int blockWidth = kScreenWidthPx / width;
  const int blockHeight = kScreenHeightPx / height;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      putCell(frame, column, row, cellOf(view, column * blockWidth, row * blockHeight, characters));
    }
  }
}

void renderTextScreen(const ScreenView& view, TerminalFrame& frame) {
  const int textColumns = std::clamp(view.textColumns, 1, kMaxTextColumns);
  const int columnsPerCell = textColumns <= kMaxTextColumns / 2 ? 2 : 1;
  placeArea(frame, textColumns * columnsPerCell, shownTextRows(frame.size));
  for (int row = 0; row < frame.height; ++row) {
    for (int column = 0; column < textColumns; ++column) {
      const std::uint8_t code = view.cells[row * kMaxTextColumns + column];
      const int x = column * columnsPerCell;
      putCell(frame, x, row, shownCell(shownCharacter(code), kLightGrey, kBlack));
      if (columnsPerCell == 2)
        putCell(frame, x + 1, row, shownCell(continuationOf(code), kLightGrey, kBlack));
    }
  }
}

void renderNotice(TerminalFrame& frame) {
  std::u32string notice = U"La terminal es demasiado pequeña: necesita 80x24 (tiene ";
  for (const char digit :
       std::to_string(frame.size.columns) + "x" + std::to_string(frame.size.rows) + ")") {
    notice.push_back(static_cast<char32_t>(digit));
  }
  placeArea(frame, static_cast<int>(notice.size()), 1);
  for (int index = 0; index < frame.width; ++index) {
    putCell(frame, index, 0,
            shownCell(notice[static_cast<std::size_t>(index)], kLightGrey, kBlack));
  }
}

void appendNumber(std::string& out, int number) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, result.ptr);
}

// `layer` is 38 (foreground) or 48 (background).
void appendColour(std::string& out, int layer, Rgb colour, ColourDepth depth) {
  if (depth == ColourDepth::k16) {
    const int ansi = ansiColourOf(colour);
    const int base = layer == 38 ? 30 : 40;
    appendNumber(out, ansi < 8 ? base + ansi : base + 60 + ansi - 8);
    return;
  }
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

}  // namespace

TerminalLayout graphicsLayout(TerminalSize size) {
  if (size.columns >= kExactColumns && size.rows >= kExactRows) return TerminalLayout::kExact;
  if (size.columns >= kQuadrantColumns && size.rows >= kQuadrantRows)
    return TerminalLayout::kQuadrant;
  if (size.columns >= kDotColumns && size.rows >= kDotRows) return TerminalLayout::kDots;
  if (size.columns >= kCompactColumns && size.rows >= kFewestRows) return TerminalLayout::kCompact;
  return TerminalLayout::kTooSmall;
}

bool textScreenFits(TerminalSize size) {
  return size.columns >= kMaxTextColumns && size.rows >= kFewestRows;
}

ColourDepth colourDepthOf(const char* colorterm, const char* term) {
  // The Linux console has the sixteen colours whatever a COLORTERM brought
  // along from elsewhere claims.
  if (term != nullptr && std::string_view(term).starts_with("linux")) return ColourDepth::k16;
  if (colorterm != nullptr &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
    return ColourDepth::kTrueColour;
  }
  if (term != nullptr && std::strstr(term, "256color") != nullptr) return ColourDepth::k256;
  return ColourDepth::k16;
}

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
  const int step = std::clamp((average - 8 + 5) / 10, 0, 23);
  const int grey = 8 + 10 * step;
  if (squaredDistance(colour, grey, grey, grey) < cubeDistance) return 232 + step;
  return 16 + 36 * red + 6 * green + blue;
}

int ansiColourOf(Rgb colour) {
  int nearest = 0;
  for (int number = 1; number < 16; ++number) {
    if (squaredDistance(colour, kStandardColours[static_cast<std::size_t>(number)]) <
        squaredDistance(colour, kStandardColours[static_cast<std::size_t>(nearest)])) {
      nearest = number;
    }
  }
  // The screen numbers its colours blue 1, green 2, red 4; ANSI red 1,
  // green 2, blue 4. Brightness is 8 in both.
  return (nearest & 8) | ((nearest & 1) << 2) | (nearest & 2) | ((nearest & 4) >> 2);
}

TerminalCell frameCell(const TerminalFrame& frame, int column, int row) {
  const int x = column - frame.left;
  const int y = row - frame.top;
  if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return TerminalCell{};
  return frame.cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                     static_cast<std::size_t>(x)];
}

CompactCell compactCell(const ScreenView& view, int row, int column, CharacterSet characters) {
  const CellPixels cell = cellPixels(view.pixels, row, column);
  std::array<int, 4> counts{};
  for (const auto& pixelRow : cell) {
    for (const std::uint8_t colour : pixelRow) ++counts[colour];
  }
  const ColourPair colours = twoMostFrequent(counts);
  if (colours.first == colours.second) {
    const TerminalCell solid = blankIn(view.colours[colours.first]);
    return {solid, solid};
  }
  const Rgb background = view.colours[0];
  int drawnColours = 0;
  std::uint8_t drawn = 0;
  for (std::uint8_t colour = 1; colour < 4; ++colour) {
    if (counts[colour] == 0) continue;
    ++drawnColours;
    drawn = colour;
  }
  if (drawnColours == 1 && counts[0] > 0) {
    Pattern pattern = 0;
    for (int y = 0; y < kCellPx; ++y) {
      for (int x = 0; x < kCellPx; ++x) {
        if (at(cell, x, y) != 0) pattern |= bitOf(x, y);
      }
    }
    const auto found = codeOfPattern().find(pattern);
    if (found != codeOfPattern().end()) {
      const Rgb foreground = view.colours[drawn];
      return {shownCell(shownCharacter(found->second), foreground, background),
              shownCell(continuationOf(found->second), foreground, background)};
    }
  }
  if (counts[0] > 0) {
    CompactCell shown{};
    for (std::uint8_t colour = 1; colour < 4; ++colour) {
      if (counts[colour] > 0 && showLinesOverGlyph(view, cell, colour, shown)) return shown;
    }
  }
  return {compactHalf(view, cell, 0, colours, characters),
          compactHalf(view, cell, kCellPx / 2, colours, characters)};
}

TerminalFrame renderFrame(const ScreenView& view, TerminalSize size, CharacterSet characters) {
  TerminalFrame frame;
  frame.size = {std::max(0, size.columns), std::max(0, size.rows)};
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
    case TerminalLayout::kQuadrant:
      renderBlocks(view, frame, kQuadrantColumns, kQuadrantRows, characters, quadrantCell);
      break;
    case TerminalLayout::kDots:
      renderBlocks(view, frame, kDotColumns, kDotRows, characters, dotCell);
      break;
    case TerminalLayout::kCompact:
      renderCompact(view, frame, characters);
      break;
    case TerminalLayout::kTooSmall:
      renderNotice(frame);
      break;
  }
  return frame;
}

std::string frameUpdate(const TerminalFrame& shown, const TerminalFrame& next, ColourDepth depth) {
  std::string out;
  const bool whole = !(shown.size == next.size) || shown.left != next.left ||
                     shown.top != next.top || shown.width != next.width ||
                     shown.height != next.height || shown.cells.size() != next.cells.size();
  if (whole) out += "\x1b[0m\x1b[2J";
  int cursorRow = -1;
  int cursorColumn = -1;
  bool foregroundKnown = false;
  bool backgroundKnown = false;
  Rgb foreground{};
  Rgb background{};
  const std::size_t width = static_cast<std::size_t>(next.width);
  for (int row = 0; row < next.height; ++row) {
    for (int column = 0; column < next.width; ++column) {
      const std::size_t index =
          static_cast<std::size_t>(row) * width + static_cast<std::size_t>(column);
      const TerminalCell& cell = next.cells[index];
      if (!whole && shown.cells[index] == cell) continue;
      const int terminalRow = next.top + row;
      const int terminalColumn = next.left + column;
      if (terminalRow != cursorRow || terminalColumn != cursorColumn) {
        out += "\x1b[";
        appendNumber(out, terminalRow + 1);
        out += ';';
        appendNumber(out, terminalColumn + 1);
        out += 'H';
      }
      const bool setBackground = !backgroundKnown || !(background == cell.background);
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
      cursorRow = terminalRow;
      // The last column leaves the cursor where the terminal decides.
      cursorColumn = terminalColumn + 1 < next.size.columns ? terminalColumn + 1 : -1;
    }
  }
  return out;
}

}  // namespace dalmoret
