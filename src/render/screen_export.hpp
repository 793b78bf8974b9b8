// SPDX-License-Identifier: MIT
#pragma once

// The screen as the files and the clipboard take it away: the picture as a
// PNG file's bytes and the text grid as plain text.

#include <string>

#include "host/host.hpp"

namespace dalmoret {

// The screen as a 2-bit palette PNG; decoded, it gives renderScreen(view).
// Empty when memory runs out.
std::string screenPng(const ScreenView& view);

// The characters of the text grid in UTF-8, one line a row, each ended by a
// line break: the blanks at the end of each row and the empty rows at the
// end left out. Each code as the screen shows its glyph; cells never
// printed (code 0) are blanks.
std::string screenText(const ScreenView& view);

}  // namespace dalmoret
