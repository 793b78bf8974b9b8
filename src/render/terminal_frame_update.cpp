// SPDX-License-Identifier: MIT
#include "render/terminal_frame_update.hpp"

#include "runtime/text.hpp"

namespace dalmoret {

// Walks the drawn cells row by row and appends output for those that changed, or for all of them
// when the size or area differs. It tracks where the cursor stands and which colours were last
// sent, so a run of neighbouring cells needs one cursor move and repeated colours are not sent
// again. That tracking starts out unknown on each call, so the first cell written gets a position
// and a background.
std::string frameUpdate(const TerminalFrame& shown, const TerminalFrame& next, ColourDepth depth) {
  std::string out;
  const bool whole = !(shown.size == next.size) || shown.left != next.left ||
                     shown.top != next.top || shown.width != next.width ||
                     shown.height != next.height || shown.cells.size() != next.cells.size();
  // An earlier call leaves its colours set, and many terminals clear to the current background, so
  // the reset has to come before the clear.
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
      // A blank shows no foreground, so its own is neither sent nor remembered: red text, a blank
      // and more red text set red once.
      const bool setForeground =
          cell.character != U' ' && (!foregroundKnown || !(foreground == cell.foreground));
      if (setBackground || setForeground) {
        out += "\x1b[";
        if (setForeground) appendColour(out, ColourLayer::foreground, cell.foreground, depth);
        if (setForeground && setBackground) out += ';';
        if (setBackground) appendColour(out, ColourLayer::background, cell.background, depth);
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
