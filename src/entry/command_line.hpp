// SPDX-License-Identifier: MIT
#pragma once

// The command line, read whole before any host is chosen: every option is
// known, has its value and stands with a mode that takes it, or the user is
// told which one is wrong (status 2) wherever the program runs, with a
// display, a terminal or neither.

#include <string>
#include <vector>

#include "runtime/result.hpp"

namespace dalmoret {

enum class RunMode { chosenByMachine, window, terminal, headless, calc, sheetHtml, help, version };

struct CommandLine {
  RunMode mode = RunMode::chosenByMachine;
  // The mode's own options in their order, each in the one form its mode
  // reads: "--name", "--name=choice", or "--name" followed by its value.
  std::vector<std::string> options;
};

// Reads the arguments after the program's name. A mode (--window,
// --terminal, --headless, --calc, --sheet-html, --help, --version) may stand anywhere.
// Without one, options that only the window takes choose the window, those
// only the terminal takes the terminal; otherwise the mode stays
// chosenByMachine. The refusal is one sentence, a suggestion included where
// one is plain ("did you mean --calc --json?").
Result<CommandLine> readCommandLine(const std::vector<std::string>& arguments);

// The usage text of --help and of a refused command line.
extern const char* const kUsage;

}  // namespace dalmoret
