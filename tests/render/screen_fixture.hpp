// SPDX-License-Identifier: MIT
#pragma once

// A screen for the terminal's layout tests: graphics pixels and text cells,
// all 0 to begin with, in the colours of the program's frame.

#include <cstdint>
#include <string>
#include <vector>

#include "font/font.hpp"
#include "host/host.hpp"
#include "render/terminal_cells.hpp"

namespace dalmoret::render_test {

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
        const bool on = ((rows[static_cast<std::size_t>(y)] >> (7 - x)) & 1) != 0;
        set(column * 8 + x, row * 8 + y, on ? colour : 0);
      }
    }
  }
  ScreenView graphicsView() const {
    return {true, pixels.data(), {kDarkGrey, kLightCyan, kLightMagenta, kWhite},
            40,   cells.data(),  1};
  }
  ScreenView textView(int columns) const {
    return {false, pixels.data(), {kBlack, kBlack, kBlack, kBlack}, columns, cells.data(), 1};
  }
};

inline TerminalCell cellAt(const TerminalFrame& frame, int column, int row) {
  return frameCell(frame, column, row);
}

inline std::u32string rowText(const TerminalFrame& frame, int row) {
  std::u32string text;
  for (int column = 0; column < frame.size.columns; ++column) {
    text.push_back(cellAt(frame, column, row).character);
  }
  return text;
}

constexpr CharacterSet kUnicode = CharacterSet::unicode;
constexpr CharacterSet kBlocks = CharacterSet::blocksAndLines;

}  // namespace dalmoret::render_test
