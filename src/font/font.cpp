// SPDX-License-Identifier: MIT
#include "font/font.hpp"

#include "font/font_data.hpp"  // generated at build time from the BIOS image

namespace dalmoret {

const std::array<Glyph, 256>& glyphFont() { return kGeneratedGlyphs; }

}  // namespace dalmoret
