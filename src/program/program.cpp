// SPDX-License-Identifier: MIT
#include "program/program.hpp"

#include <cstdint>
#include <utility>

#include "picture/picture.hpp"
#include "program/result_screens.hpp"
#include "program/title_screen.hpp"
#include "runtime/number.hpp"
#include "runtime/run_error.hpp"
#include "screen/screen.hpp"
#include "ui/error_trap.hpp"
#include "ui/frame.hpp"
#include "ui/read_number.hpp"

namespace dalmoret {
namespace {

constexpr float kPromptRow = 21;
constexpr float kPromptColumn = 3;
constexpr float kFieldLength = 4;

ProgramState theProgramState;

// The run-time error whose error screen shows now (0: none) and the picture
// file it arose from, for the outcome when the program ends meanwhile.
int errorShown = 0;
Text errorFile;
// The picture being drawn when the last run-time error was raised.
Text pictureOfLastError;

// Prints a prompt at row 21, column 3 and reads the field just after it.
float promptAndRead(const Text& prompt, float fieldColumn) {
  setCursor(roundToInt(kPromptRow), roundToInt(kPromptColumn));
  printLine(prompt);
  return storeSingle(readNumber(kPromptRow, fieldColumn, kFieldLength));
}

void enterPrimaryValue() {
  drawFrame();
  showPicture("prima.cga", 2);
  programState().design.primaryVoltage = promptAndRead("Tension primario:", 20);
}

// The secondary screen keeps the primary one: only rows 21 (from column 3) and
// 22 (to column 39) are blanked, leaving the cursor at row 22, column 40.
void blankPromptRows() {
  setCursor(21, 3);
  printText(repeatText(37, " "));
  printLine(" ");
  printText(repeatText(39, " "));
}

// Polls until "S"/"s" (true) or "N"/"n" (false); every other key is dropped.
bool askForAnotherCalculation() {
  drawFrame();
  showPicture("trans.cga", 1);
  printCentred(21, "Desea otro calculo (S/N)");
  Text& answer = programState().answerKey;
  for (;;) {
    answer = pollKey();
    if (answer == "N" || answer == "n") return false;
    if (answer == "S" || answer == "s") return true;
  }
}

[[noreturn]] void showClosingScreen() {
  clearScreen();
  setScreenMode(0);
  setTextWidth(80);
  printLine("Gracias por usar este programa");
  printLine("Zentrovy Soft");
  throw ProgramEnd{ExitStatus::success, ""};
}

// One pass from the title screen to the repeat question. Returns when the
// user asks for another calculation.
void runPass() {
  setScreenMode(1);
  showTitleScreen();
  enterPrimaryValue();
  showPicture("secu1.cga", 2);
  blankPromptRows();
  enterSecondaryValues();
  const DesignValues& design = programState().design;
  computeDesign(programState().design);
  currentHost().designShown(
      {design.primaryVoltage, design.secondaryVoltage, design.secondaryCurrent});
  showInitialDataScreen();
  showCalculatedDataScreen();
  if (!askForAnotherCalculation()) showClosingScreen();
}

}  // namespace

void showPicture(const Text& fileName, float pictureMode) {
  PictureOutcome outcome = PictureOutcome::drawn;
  try {
    outcome = drawPicture(fileName, pictureMode);
  } catch (const RunError&) {
    pictureOfLastError = fileName;
    throw;
  }
  if (outcome == PictureOutcome::drawn) return;
  clearScreen();
  printLine("No es CGA");
  throw ProgramEnd{ExitStatus::failure, "dalmoret: No es CGA: " + toUtf8(fileName)};
}

ProgramState& programState() { return theProgramState; }

void resetProgramState() { theProgramState = ProgramState{}; }

void enterSecondaryValues() {
  DesignValues& design = programState().design;
  design.secondaryVoltage = promptAndRead("Tension Secundario:", 22);
  design.secondaryCurrent = promptAndRead("Corriente Secundario en Amper:", 33);
}

void runProgram() {
  for (;;) {
    // The trap is armed for every step of the pass. It comes back here without
    // resetting anything; only the answer "S" resets the program state.
    try {
      runPass();
      resetProgramState();
    } catch (const RunError& error) {
      errorShown = error.number;
      errorFile = std::exchange(pictureOfLastError, Text());
      onRunError(error.number);
      errorShown = 0;
      errorFile.clear();
    }
  }
}

ProgramOutcome runProgramOnHost(Host& host) {
  const HostInstallation installed(host);
  // A fresh screen for every run in one process; the generation keeps
  // counting so a host never mistakes the new screen for one it has shown.
  const std::uint64_t generation = screenState().generation;
  screenState() = ScreenState{};
  screenState().generation = generation;
  markScreenChanged();
  resetProgramState();
  errorShown = 0;
  errorFile.clear();
  pictureOfLastError.clear();
  try {
    runProgram();
  } catch (const ProgramEnd& end) {
    return {exitCode(end.status), end.report, screenView(), errorShown, errorFile};
  }
}

}  // namespace dalmoret
