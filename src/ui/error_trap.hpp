// SPDX-License-Identifier: MIT
#pragma once

#include "runtime/text.hpp"

namespace dalmoret {

// The error screen for run-time error `number`: "Error", its message, the
// bell and a key wait. Returns so the program sequence can start over. An
// error raised while this screen is being handled ends the program with a
// report (ProgramEnd, status 1) instead of being trapped again.
void onRunError(int number);

}  // namespace dalmoret
