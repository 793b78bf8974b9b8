// SPDX-License-Identifier: MIT
#include "render/terminal_compact.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <unordered_map>
#include <vector>

#include "font/font.hpp"
#include "render/terminal_colours.hpp"

namespace dalmoret {
namespace {

constexpr std::uint8_t kHorizontalLine = 196;
constexpr std::uint8_t kDoubleHorizontalLine = 205;
constexpr char32_t kUpperHalfBlock = U'\u2580';
constexpr char32_t kBrailleBlank = U'\u2800';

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

// Bits of a glyph's rightmost pixel column, one per row.
std::uint8_t glyphRightEdge(std::uint8_t code) {
  std::uint8_t column = 0;
  for (const std::uint8_t row : glyphFont()[code]) {
    column = static_cast<std::uint8_t>((column << 1) | (row & 1));
  }
  return column;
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
  if (characters == CharacterSet::blocksAndLines) {
    const bool upper = blockMarked(left, 0, 4, 4);
    const bool lower = blockMarked(left, 4, 4, 4);
    if (upper == lower) return blankIn(upper ? other : main);
    return {kUpperHalfBlock, upper ? other : main, upper ? main : other};
  }
  unsigned bits = 0;
  for (int dotColumn = 0; dotColumn < 2; ++dotColumn) {
    for (int dotRow = 0; dotRow < 4; ++dotRow) {
      if (blockMarked(left + 2 * dotColumn, 2 * dotRow, 2, 2)) {
        bits |= kBrailleBits[static_cast<std::size_t>(dotColumn)][static_cast<std::size_t>(dotRow)];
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
// The longest lines of `lineColour` whose rest is one glyph in one colour on
// colour 0 (the glyph's pixels under the lines unknown).
struct LinesOverGlyph {
  CellLines lines;
  std::uint8_t code = ' ';
  std::uint8_t colour = 0;
};

std::optional<LinesOverGlyph> findLinesOverGlyph(const CellPixels& cell, std::uint8_t lineColour) {
  LinesOverGlyph best;
  for (int x = -1; x < kCellPx; ++x) {
    for (int y = -1; y < kCellPx; ++y) {
      if (x < 0 && y < 0) continue;
      const CellLines lines = linesAt(cell, lineColour, x, y);
      if (lines.pixels == 0 || std::popcount(lines.pixels) <= std::popcount(best.lines.pixels)) {
        continue;
      }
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
      best = {lines, *code, restColour};
    }
  }
  if (best.lines.pixels == 0) return std::nullopt;
  return best;
}

// A text cell seen as lines of colour `lineColour` over a glyph of one
// colour on colour 0 (or over nothing): the two terminal cells, or false.
bool showLinesOverGlyph(const ScreenView& view, const CellPixels& cell, std::uint8_t lineColour,
                        CompactCell& shown) {
  const std::optional<LinesOverGlyph> found = findLinesOverGlyph(cell, lineColour);
  if (!found) return false;
  const CellLines& best = found->lines;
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
  const char32_t glyph = shownCharacter(found->code);
  if (glyph != U' ') {
    const int glyphHalf = verticalHalf == 0 ? 1 : 0;
    halves[glyphHalf] = shownCell(glyph, view.colours[found->colour], background);
  }
  shown = {halves[0], halves[1]};
  return true;
}

// Counts of each colour number in a cell.
std::array<int, 4> colourCounts(const CellPixels& cell) {
  std::array<int, 4> counts{};
  for (const auto& pixelRow : cell) {
    for (const std::uint8_t colour : pixelRow) ++counts[colour];
  }
  return counts;
}

// The code of the glyph a cell holds when it is that glyph alone, in one
// colour on colour 0.
std::optional<std::uint8_t> wholeGlyph(const CellPixels& cell, const std::array<int, 4>& counts,
                                       std::uint8_t& drawn) {
  int drawnColours = 0;
  for (std::uint8_t colour = 1; colour < 4; ++colour) {
    if (counts[colour] == 0) continue;
    ++drawnColours;
    drawn = colour;
  }
  if (drawnColours != 1 || counts[0] == 0) return std::nullopt;
  Pattern pattern = 0;
  for (int y = 0; y < kCellPx; ++y) {
    for (int x = 0; x < kCellPx; ++x) {
      if (at(cell, x, y) != 0) pattern |= bitOf(x, y);
    }
  }
  const auto found = codeOfPattern().find(pattern);
  if (found == codeOfPattern().end()) return std::nullopt;
  return found->second;
}

}  // namespace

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

CompactCell compactCell(const ScreenView& view, int row, int column, CharacterSet characters) {
  const CellPixels cell = cellPixels(view.pixels, row, column);
  const std::array<int, 4> counts = colourCounts(cell);
  const ColourPair colours = twoMostFrequent(counts);
  if (colours.first == colours.second) {
    const TerminalCell solid = blankIn(view.colours[colours.first]);
    return {solid, solid};
  }
  const Rgb background = view.colours[0];
  std::uint8_t drawn = 0;
  if (const std::optional<std::uint8_t> code = wholeGlyph(cell, counts, drawn)) {
    const Rgb foreground = view.colours[drawn];
    return {shownCell(shownCharacter(*code), foreground, background),
            shownCell(continuationOf(*code), foreground, background)};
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

std::optional<TextCellGlyph> textCellGlyph(const ScreenView& view, int row, int column) {
  const CellPixels cell = cellPixels(view.pixels, row, column);
  const std::array<int, 4> counts = colourCounts(cell);
  std::uint8_t drawn = 0;
  if (const std::optional<std::uint8_t> code = wholeGlyph(cell, counts, drawn)) {
    return TextCellGlyph{*code, drawn, 0};
  }
  if (counts[0] == 0) return std::nullopt;
  for (std::uint8_t colour = 1; colour < 4; ++colour) {
    if (counts[colour] == 0) continue;
    if (const std::optional<LinesOverGlyph> found = findLinesOverGlyph(cell, colour)) {
      return TextCellGlyph{found->code, found->colour, found->lines.pixels};
    }
  }
  return std::nullopt;
}

namespace {

bool rowIsBlank(const ScreenView& view, int row) {
  if (!view.graphics) {
    for (int column = 0; column < kMaxTextColumns; ++column) {
      const std::uint8_t code = view.cells[row * kMaxTextColumns + column];
      if (code != ' ' && code != 0) return false;
    }
    return true;
  }
  for (int y = row * kCellPx; y < (row + 1) * kCellPx; ++y) {
    for (int x = 0; x < kScreenWidthPx; ++x) {
      if (pixelAt(view.pixels, x, y) != 0) return false;
    }
  }
  return true;
}

bool rowHoldsCharacters(const ScreenView& view, int row) {
  if (!view.graphics) return !rowIsBlank(view, row);
  for (int column = 0; column < kMaxTextColumns / 2; ++column) {
    const std::optional<TextCellGlyph> glyph = textCellGlyph(view, row, column);
    if (glyph && shownCharacter(glyph->code) != U' ') return true;
  }
  return false;
}

// What the third and further terminal columns of a text cell show: the
// second column again where it is a line, a block or dots (so drawings and
// rules run on), else a blank in its background.
TerminalCell extensionOf(const TerminalCell& right) {
  const char32_t character = right.character;
  const bool carriesOn = character == U' ' || (character >= U'\u2500' && character <= U'\u259F') ||
                         (character >= U'\u2800' && character <= U'\u28FF');
  return carriesOn ? right : blankIn(right.background);
}

}  // namespace

std::vector<int> shownTextRows(const ScreenView& view, int rows) {
  std::vector<bool> shown(kTextRows, true);
  int toDrop = kTextRows - std::max(0, rows);
  const auto dropWhere = [&](auto&& droppable) {
    for (int row = kTextRows - 1; row >= 0 && toDrop > 0; --row) {
      if (shown[static_cast<std::size_t>(row)] && droppable(row)) {
        shown[static_cast<std::size_t>(row)] = false;
        --toDrop;
      }
    }
  };
  dropWhere([&](int row) { return rowIsBlank(view, row); });
  dropWhere([&](int row) { return !rowHoldsCharacters(view, row); });
  dropWhere([](int) { return true; });
  std::vector<int> kept;
  for (int row = 0; row < kTextRows; ++row) {
    if (shown[static_cast<std::size_t>(row)]) kept.push_back(row);
  }
  return kept;
}

void renderCompact(const ScreenView& view, TerminalFrame& frame, CharacterSet characters) {
  const int textColumns = kMaxTextColumns / 2;
  // Up to four, the width of a text cell in the braille layout that follows.
  const int cellColumns = std::clamp(frame.size.columns / textColumns, 2, 4);
  const std::vector<int> rows = shownTextRows(view, frame.size.rows);
  placeArea(frame, textColumns * cellColumns, static_cast<int>(rows.size()));
  for (int shownRow = 0; shownRow < frame.height; ++shownRow) {
    for (int column = 0; column < textColumns; ++column) {
      const CompactCell cell =
          compactCell(view, rows[static_cast<std::size_t>(shownRow)], column, characters);
      const int left = column * cellColumns;
      putCell(frame, left, shownRow, cell.left);
      putCell(frame, left + 1, shownRow, cell.right);
      for (int extra = 2; extra < cellColumns; ++extra) {
        putCell(frame, left + extra, shownRow, extensionOf(cell.right));
      }
    }
  }
}

}  // namespace dalmoret
