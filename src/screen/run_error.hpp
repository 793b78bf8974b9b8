#pragma once

#include <string>

namespace dalmoret {

// A run-time error: raising one abandons the running step and every caller up
// to the program sequence, whose error trap shows the message for `number`.
struct RunError {
  int number;
};

// Ends the whole program. It unwinds to main so every host can restore its
// window or terminal on the way out. `report` is a short plain-text notice for
// standard error ("No es CGA", or what went wrong inside the error trap); it is
// empty after the normal closing screen.
struct ProgramEnd {
  int status;
  std::string report;
};

}  // namespace dalmoret
