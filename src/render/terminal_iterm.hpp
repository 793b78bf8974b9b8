// SPDX-License-Identifier: MIT
#pragma once

// The iTerm2 inline images: a PNG sent in one escape string and painted
// into the cells it covers. Pure: no terminal is needed.

#include <string>
#include <string_view>

namespace dalmoret {

// Shows `png` at the cursor over `columns` x `rows` cells, stretched to them.
std::string itermImage(std::string_view png, int columns, int rows);

}  // namespace dalmoret
