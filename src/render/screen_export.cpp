// SPDX-License-Identifier: MIT
#include "render/screen_export.hpp"

#include <cstddef>
#include <vector>

#include "render/palette_png.hpp"
#include "render/screen_pixels.hpp"
#include "render/terminal_cells.hpp"
#include "runtime/text.hpp"

namespace dalmoret {

std::string screenPng(const ScreenView& view) {
  // All four colours at two bits a pixel, as the screen holds them.
  const PaletteImage screen = paletteScreen(view);
  const IndexedImage image{screen.widthPx, screen.heightPx,
                           std::vector<Rgb>(screen.colours.begin(), screen.colours.end()),
                           screen.indexes};
  return palettePng(image, PngCompression::standard);
}

std::string screenText(const ScreenView& view) {
  if (view.cells == nullptr) return {};
  const int columns = shownTextColumns(view);
  std::string text;
  std::size_t keptLength = 0;  // up to the last row with a character
  for (int row = 0; row < kTextRows; ++row) {
    std::string line;
    std::size_t lineLength = 0;  // up to the last character that is not a blank
    for (int column = 0; column < columns; ++column) {
      const char32_t character =
          shownCharacter(view.cells[static_cast<std::size_t>(row * kMaxTextColumns + column)]);
      appendUtf8(line, character);
      if (character != U' ') lineLength = line.size();
    }
    line.resize(lineLength);
    text += line;
    text += '\n';
    if (lineLength > 0) keptLength = text.size();
  }
  text.resize(keptLength);
  return text;
}

}  // namespace dalmoret
