// SPDX-License-Identifier: MIT
#pragma once

// The layouts that show the graphics screen in blocks of pixels, one block a
// terminal cell: half blocks (1x2 pixels), quadrants (2x2) and braille dots
// (2x4), each block in its two most frequent colours. Pure: no terminal is
// needed.

#include "host/host.hpp"
#include "render/terminal_cells.hpp"

namespace dalmoret {

constexpr int kExactColumns = kScreenWidthPx;
constexpr int kExactRows = kScreenHeightPx / 2;
constexpr int kQuadrantColumns = kScreenWidthPx / 2;
constexpr int kQuadrantRows = kScreenHeightPx / 2;
constexpr int kDotColumns = kScreenWidthPx / 2;
constexpr int kDotRows = kScreenHeightPx / 4;

// Each renders the graphics screen centred in `frame.size`, which must hold
// the layout's columns and rows.
// Upper half blocks: every pixel exact.
void renderExact(const ScreenView& view, TerminalFrame& frame);
// Quadrant blocks, or the nearest half block with blocksAndLines.
void renderQuadrants(const ScreenView& view, TerminalFrame& frame, CharacterSet characters);
// Braille dots, or half blocks for the upper and lower halves with
// blocksAndLines; text cells that hold a glyph show its character.
void renderDots(const ScreenView& view, TerminalFrame& frame, CharacterSet characters);

}  // namespace dalmoret
