// SPDX-License-Identifier: MIT
#include "render/terminal_blocks.hpp"

#include <array>
#include <bit>
#include <optional>
#include <vector>

#include "render/terminal_colours.hpp"
#include "render/terminal_compact.hpp"

namespace dalmoret {
namespace {

constexpr char32_t kUpperHalfBlock = U'\u2580';
constexpr char32_t kLeftHalfBlock = U'\u258C';
constexpr char32_t kBrailleBlank = U'\u2800';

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
  if (characters == CharacterSet::unicode) {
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
  if (characters == CharacterSet::blocksAndLines) {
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
        bits |= kBrailleBits[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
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

}  // namespace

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

void renderQuadrants(const ScreenView& view, TerminalFrame& frame, CharacterSet characters) {
  renderBlocks(view, frame, kQuadrantColumns, kQuadrantRows, characters, quadrantCell);
}

void renderDots(const ScreenView& view, TerminalFrame& frame, CharacterSet characters) {
  // Text is shown as its characters: the dots are made from the screen
  // without the glyphs' pixels, and each glyph's character then takes the
  // second terminal cell of the upper row of its text cell.
  std::vector<std::uint8_t> drawing(view.pixels, view.pixels + kScreenWidthPx * kScreenHeightPx);
  struct Letter {
    int row;
    int column;
    TerminalCell cell;
  };
  std::vector<Letter> letters;
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kMaxTextColumns / 2; ++column) {
      const std::optional<TextCellGlyph> glyph = textCellGlyph(view, row, column);
      if (!glyph) continue;
      const char32_t character = shownCharacter(glyph->code);
      if (character == U' ') continue;
      for (int y = 0; y < kCellPx; ++y) {
        for (int x = 0; x < kCellPx; ++x) {
          const std::uint64_t bit = std::uint64_t{1} << (63 - (8 * y + x));
          std::uint8_t& pixel = drawing[static_cast<std::size_t>(
              (row * kCellPx + y) * kScreenWidthPx + column * kCellPx + x)];
          if ((glyph->linePixels & bit) == 0 && (pixel & 3u) == glyph->colour) pixel = 0;
        }
      }
      letters.push_back(
          {row, column, shownCell(character, view.colours[glyph->colour], view.colours[0])});
    }
  }
  ScreenView drawingView = view;
  drawingView.pixels = drawing.data();
  renderBlocks(drawingView, frame, kDotColumns, kDotRows, characters, dotCell);
  constexpr int kColumnsPerTextCell = kCellPx / 2;
  constexpr int kRowsPerTextCell = kCellPx / 4;
  for (const Letter& letter : letters) {
    putCell(frame, letter.column * kColumnsPerTextCell + 1, letter.row * kRowsPerTextCell,
            letter.cell);
  }
}

}  // namespace dalmoret
