#pragma once

#include "screen/text.hpp"

namespace dalmoret {

// Reads the picture file `fileName` (relative to the working directory) and
// draws it with the offsets of `pictureMode` (1: 0/20 with a pause before each
// record, 2: 20/18, other: none). File failures raise their run-time errors;
// a file not marked as a graphics picture clears the screen, prints
// "No es CGA" and ends the program (ProgramEnd, status 0).
void drawPicture(const Text& fileName, float pictureMode);

}  // namespace dalmoret
