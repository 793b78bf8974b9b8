// SPDX-License-Identifier: MIT
#pragma once

// The 8x8 code page 437 glyphs of the graphics screen (taken at build time from
// the public-domain font of the IBM-compatible graphics BIOS). Row 0 is the top
// row of a glyph; bit 7 of a row byte is its leftmost pixel.

#include <array>
#include <cstdint>

namespace dalmoret {

using Glyph = std::array<std::uint8_t, 8>;

const std::array<Glyph, 256>& glyphFont();

}  // namespace dalmoret
