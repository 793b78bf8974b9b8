// SPDX-License-Identifier: MIT
#pragma once

// Palette PNGs of an indexed image and base64, the payload of the kitty and
// the iTerm2 images. Pure: no terminal is needed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "render/terminal_image.hpp"

namespace dalmoret {

// The image as a PNG file's bytes: a palette of its colours at 1, 2 or 4
// bits a pixel. Empty when libpng fails (no memory).
std::string palettePng(const IndexedImage& image);

// Appends `bytes` in base64 with padding, no line breaks.
void appendBase64(std::string& out, std::string_view bytes);

}  // namespace dalmoret
