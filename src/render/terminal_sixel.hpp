// SPDX-License-Identifier: MIT
#pragma once

// Sixel images: the picture painted into the cells in bands of six pixel
// rows, one line of six-pixel columns a colour, runs of equal columns sent
// once with a repeat count. Pure: no terminal is needed.

#include <string>

#include "render/terminal_image.hpp"

namespace dalmoret {

// Shows `image` at the cursor, every pixel painted (nothing shows through),
// with one colour register for each palette entry. Its height should be a
// whole number of bands; a band cut short paints only the rows it has.
std::string sixelImage(const IndexedImage& image);

}  // namespace dalmoret
