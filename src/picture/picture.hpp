// SPDX-License-Identifier: MIT
#pragma once

#include "runtime/text.hpp"

namespace dalmoret {

enum class PictureOutcome {
  drawn,
  notAPicture,  // the file's first number is not 1: nothing was drawn
};

// Reads the picture file `fileName` (relative to the working directory) and
// draws it with the offsets of `pictureMode` (1: 0/20 with a pause before each
// record, 2: 20/18, other: none). File failures raise their run-time errors.
// A file not marked as a graphics picture leaves the screen as it was; what
// follows is the caller's decision.
[[nodiscard]] PictureOutcome drawPicture(const Text& fileName, float pictureMode);

}  // namespace dalmoret
