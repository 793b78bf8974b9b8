// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace dalmoret {

// The shortest decimal of a single as writeShortestDecimal writes it, worked
// out with snprintf and strtof: slow and plain, kept to check the fast one
// against.
std::string shortestDecimalWritten(float value);

}  // namespace dalmoret
