// SPDX-License-Identifier: MIT
#pragma once

// Run-time errors: every failure of the program is one of these numbers.
// Raising one abandons the running step and every caller up to the program
// sequence, whose error trap shows the Spanish message for it.

#include <string>

#include "runtime/exit_status.hpp"
#include "runtime/text.hpp"

namespace dalmoret {

// Every number the program raises itself. The error screen can show a message
// for more numbers than these (errorMessage).
enum class ErrorNumber {
  illegalCall = 5,       // an argument outside what an operation takes
  overflow = 6,          // a number beyond the single range, 0/0, a bad root
  outOfMemory = 7,       // the flood fill's work list is full, or the system's memory
  divisionByZero = 11,   // a non-zero number divided by zero
  fileNotFound = 53,     // no such file in an existing directory
  deviceIoError = 57,    // the device failed while opening or reading
  inputPastEnd = 62,     // a file ended before its next number
  badFileName = 64,      // a file name the system cannot use
  accessDenied = 70,     // the file is locked by another program
  diskNotReady = 71,     // no medium in the drive
  diskMediaError = 72,   // the medium cannot be read
  pathAccessError = 75,  // not a plain file, or refused for any other reason
  pathNotFound = 76,     // the directory that would hold the file does not exist
};

struct RunError {
  int number;
};

[[noreturn]] inline void raiseError(ErrorNumber number) {
  throw RunError{static_cast<int>(number)};
}

// A run-time error recorded instead of raised, for a calculation that checks
// for it after each of its steps rather than unwinding: the batch computes
// designs by the million, and unwinding costs many times a design. The first
// error recorded is the one that stays, as the first raised would end the
// step.
struct RunStatus {
  int error = 0;  // 0 while there is none

  bool failed() const { return error != 0; }
  void record(ErrorNumber number) {
    if (error == 0) error = static_cast<int>(number);
  }
};

// The Spanish message the error screen shows for `number`, or the empty text
// when there is none. For 76 this is the first of its two lines.
Text errorMessage(int number);

// A short English description of a number the program raises, for reports
// on standard error; empty for any other number.
std::string errorDescription(int number);

// A run-time error named in one line of UTF-8 for standard error: its number
// and Spanish message, or its English description when it has no message;
// then the file it arose from, unless `fileName` (code page 437) is empty.
std::string runErrorSummary(int number, const Text& fileName);

// Ends the whole program. It unwinds to main so every host can restore its
// window or terminal on the way out. `report` is a short plain-text notice for
// standard error (what went wrong inside the error trap); it is empty after
// the normal closing screen.
struct ProgramEnd {
  ExitStatus status;
  std::string report;
};

}  // namespace dalmoret
