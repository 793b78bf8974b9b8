// SPDX-License-Identifier: MIT
#pragma once

#include "runtime/number.hpp"

namespace dalmoret {

// The digit-only entry field at (row, column), taking at most maximumLength
// digits, Backspace and Enter. Returns the typed value for the caller to
// store; an empty field gives 0.
Extended readNumber(float row, float column, float maximumLength);

}  // namespace dalmoret
