// SPDX-License-Identifier: MIT
#include "ui/error_trap.hpp"

#include <string>

#include "runtime/run_error.hpp"
#include "screen/screen.hpp"
#include "ui/frame.hpp"

namespace dalmoret {
namespace {

// Draws the screen for a trapped run-time error and returns after a key; a RunError raised
// meanwhile leaves as ProgramEnd, whose report names both the new error and the one being shown.
std::string nestedErrorReport(int handled, int raised) {
  return "dalmoret: run-time error " + std::to_string(raised) +
         " while showing the error screen for run-time error " + std::to_string(handled);
}

}  // namespace

void onRunError(int number) {
  try {
    drawFrame();
    printCentred(11, "Error");
    Text message = " ";
    if (number == static_cast<int>(ErrorNumber::pathNotFound))
      printCentred(15, fromUtf8("Fallo instalación en drive C"));
    const Text tableMessage = errorMessage(number);
    // A number with no table message keeps the single space set above, so row 13 prints a blank.
    if (!tableMessage.empty()) message = tableMessage;
    printCentred(13, message);
    beep();
    waitForKey();
  } catch (const RunError& raised) {
    // Trapping again could loop for ever on a failure that persists.
    throw ProgramEnd{ExitStatus::failure, nestedErrorReport(number, raised.number)};
  }
}

}  // namespace dalmoret
