#pragma once

#include "screen/text.hpp"

namespace dalmoret {

// The Spanish message shown for a run-time error number, or the empty text
// when the table has none. For 76 this is the row-13 message only.
Text errorMessage(int number);

// The error screen for run-time error `number`: "Error", its message, the
// bell and a key wait. Returns so the program sequence can start over. An
// error raised while this screen is being handled ends the program with a
// report (ProgramEnd, status 1) instead of being trapped again.
void onRunError(int number);

}  // namespace dalmoret
