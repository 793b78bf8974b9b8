// SPDX-License-Identifier: MIT
#pragma once

// The frame, centred lines and key prompt shared by every graphics screen.

#include "runtime/text.hpp"

namespace dalmoret {

// Clears the graphics screen, sets background 8 and writes the banner on row 1
// and rules on rows 2 and 23. Leaves the cursor at row 24, column 1.
void drawFrame();

// Prints `text` on `row` centred on the 40 columns (an odd spare column goes by
// ties-to-even of 21 - length / 2). The cursor is left just after the text. A
// text over 40 characters gives a column below 1: run-time error 5.
void printCentred(float row, const Text& text);

// Blinks "Pulsa una tecla" on row 23, 700 polls per phase starting with the
// rule, until any key. The key is consumed; row 23 shows the full rule on
// return and the cursor stands at row 24, column 1.
void waitForKey();

}  // namespace dalmoret
