// SPDX-License-Identifier: MIT
#pragma once

// The escape output that turns what the terminal shows into the next frame.
// Pure: no terminal is needed.

#include <string>

#include "render/terminal_cells.hpp"
#include "render/terminal_colours.hpp"

namespace dalmoret {

// Escape output that changes the terminal from `shown` to `next`, writing only
// the cells that differ. When the sizes or the drawn areas differ (the first
// frame, a resize, another layout) the terminal is cleared and every drawn
// cell written. Leaves the colours set.
std::string frameUpdate(const TerminalFrame& shown, const TerminalFrame& next, ColourDepth depth);

}  // namespace dalmoret
