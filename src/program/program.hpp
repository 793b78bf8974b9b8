// SPDX-License-Identifier: MIT
#pragma once

#include <array>

#include "design/design_values.hpp"
#include "host/host.hpp"
#include "runtime/text.hpp"

namespace dalmoret {

// Entries 0-7 of the two result screens.
using ResultLines = std::array<Text, 8>;

// Everything the program keeps from its start to its end, besides the screen.
struct ProgramState {
  DesignValues design;
  ResultLines resultLines;
  Text answerKey;
};

ProgramState& programState();

// Every number 0, every text empty.
void resetProgramState();

// The program sequence: title, entries, calculation, result screens, repeat
// question; the error trap restarts it. Ends only by ProgramEnd.
[[noreturn]] void runProgram();

void enterSecondaryValues();

// Draws a picture file for a screen of the program. A file that is not a
// picture ends the program: the screen cleared, "No es CGA" printed, and
// ProgramEnd with status 1 and "No es CGA" with the file's name as its report.
void showPicture(const Text& fileName, float pictureMode);

// Installs `host`, runs the program from a fresh state until it ends and
// returns how it ended. Used by every host's entry point.
ProgramOutcome runProgramOnHost(Host& host);

}  // namespace dalmoret
