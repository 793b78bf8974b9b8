// SPDX-License-Identifier: MIT
#include "render/terminal_layout.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "render/screen_pixels.hpp"
#include "render/terminal_blocks.hpp"
#include "render/terminal_compact.hpp"

namespace dalmoret {
namespace {

// Turns a ScreenView into a frame of terminal cells: graphics go to the renderer for the first
// layout that fits, text is drawn here, and a notice takes over when nothing fits. renderFrame
// sets the frame's size first, because the choice of rows and the notice read it. placeArea then
// comes before the cells are put, since the loops take their bounds from the frame it has set up.
void renderTextScreen(const ScreenView& view, TerminalFrame& frame) {
  const int textColumns = std::clamp(view.textColumns, 1, kMaxTextColumns);
  // Up to half the maximum width, each character takes two cells, so 40 columns fill 80; from 41
  // on there is room for one.
  const int columnsPerCell = textColumns <= kMaxTextColumns / 2 ? 2 : 1;
  const std::vector<int> rows = shownTextRows(view, frame.size.rows);
  placeArea(frame, textColumns * columnsPerCell, static_cast<int>(rows.size()));
  for (int row = 0; row < frame.height; ++row) {
    for (int column = 0; column < textColumns; ++column) {
      // The stride is the maximum width even when fewer columns are shown; `rows` maps the
      // terminal row to its text row, which closes the gap of a row left out.
      const std::uint8_t code =
          view.cells[rows[static_cast<std::size_t>(row)] * kMaxTextColumns + column];
      const int x = column * columnsPerCell;
      putCell(frame, x, row, shownCell(shownCharacter(code), kTextForeground, kTextBackground));
      if (columnsPerCell == 2)
        putCell(frame, x + 1, row,
                shownCell(continuationOf(code), kTextForeground, kTextBackground));
    }
  }
}

void renderNotice(TerminalFrame& frame) {
  std::u32string notice = U"La terminal es demasiado pequeña: necesita 80x22 (tiene ";
  // The size is plain ASCII, so each char widens directly to one code point.
  for (const char digit :
       std::to_string(frame.size.columns) + "x" + std::to_string(frame.size.rows) + ")") {
    notice.push_back(static_cast<char32_t>(digit));
  }
  placeArea(frame, static_cast<int>(notice.size()), 1);
  for (int index = 0; index < frame.width; ++index) {
    putCell(frame, index, 0,
            shownCell(notice[static_cast<std::size_t>(index)], kTextForeground, kMarginBlack));
  }
}

}  // namespace

// Tested from the most demanding layout down, and both dimensions must reach the minimum: 200x60
// has the columns for quadrants but not the rows, so it gets dots.
TerminalLayout graphicsLayout(TerminalSize size) {
  if (size.columns >= kExactColumns && size.rows >= kExactRows) return TerminalLayout::exact;
  if (size.columns >= kQuadrantColumns && size.rows >= kQuadrantRows)
    return TerminalLayout::quadrant;
  if (size.columns >= kDotColumns && size.rows >= kDotRows) return TerminalLayout::dots;
  if (size.columns >= kCompactColumns && size.rows >= kFewestRows) return TerminalLayout::compact;
  return TerminalLayout::tooSmall;
}

bool textScreenFits(TerminalSize size) {
  return size.columns >= kMaxTextColumns && size.rows >= kFewestRows;
}

TerminalFrame renderFrame(const ScreenView& view, TerminalSize size, CharacterSet characters) {
  TerminalFrame frame;
  // A negative size becomes 0, which fails the size tests and ends in the notice.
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
    case TerminalLayout::exact:
      renderExact(view, frame);
      break;
    case TerminalLayout::quadrant:
      renderQuadrants(view, frame, characters);
      break;
    case TerminalLayout::dots:
      renderDots(view, frame, characters);
      break;
    case TerminalLayout::compact:
      renderCompact(view, frame, characters);
      break;
    case TerminalLayout::tooSmall:
      renderNotice(frame);
      break;
  }
  return frame;
}

}  // namespace dalmoret
