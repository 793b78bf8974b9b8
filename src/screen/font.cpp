#include "screen/font.hpp"

#include "screen/font_data.hpp"  // generated at build time from the BIOS image

namespace dalmoret {

const std::array<Glyph, 256>& glyphFont() { return kGeneratedGlyphs; }

}  // namespace dalmoret
