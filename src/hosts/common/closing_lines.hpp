// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "host/host.hpp"

namespace dalmoret {

// The text screen as a console keeps it once the program has ended: the rows
// from the first to the last one that is not blank, trailing blanks removed,
// code 0 shown as a blank, in UTF-8, one line each. Empty when the screen is
// blank. Every host writes these lines to standard output after the closing
// screen.
std::string closingScreenLines(const ScreenView& view);

}  // namespace dalmoret
