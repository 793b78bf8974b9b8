// SPDX-License-Identifier: MIT
#include "render/terminal_iterm.hpp"

#include "render/palette_png.hpp"
#include "render/terminal_cells.hpp"

namespace dalmoret {

// Packs the whole PNG into one escape string as base64; the size field counts the PNG's bytes
// before encoding, and the bell character ends the string.
std::string itermImage(std::string_view png, int columns, int rows) {
  std::string out = "\x1b]1337;File=inline=1;size=";
  appendNumber(out, static_cast<int>(png.size()));
  out += ";width=";
  appendNumber(out, columns);
  out += ";height=";
  appendNumber(out, rows);
  out += ";preserveAspectRatio=0:";
  appendBase64(out, png);
  out += '\a';
  return out;
}

}  // namespace dalmoret
