// SPDX-License-Identifier: MIT
#pragma once

// The command line, read once and whole before any host is chosen: every
// option is known, has its value and stands with a mode that takes it, or
// the user is told which one is wrong (status 2) wherever the program runs,
// with a display, a terminal or neither. What is accepted is read into the
// record of its mode, which the mode takes as it stands.

#include <string>
#include <vector>

#include "batch/batch_calculator.hpp"
#include "batch/design_options.hpp"
#include "batch/sheet_page.hpp"
#include "hosts/headless/headless_host.hpp"
#include "hosts/terminal/terminal_options.hpp"
#include "hosts/window/window_host.hpp"
#include "runtime/result.hpp"

namespace dalmoret {

enum class RunMode {
  chosenByMachine,
  window,
  terminal,
  headless,
  calc,
  design,
  sheetHtml,
  help,
  version
};

// One record for each mode; only the chosen mode's is read. The machine's
// choice between window and terminal fills both of theirs.
struct CommandLine {
  RunMode mode = RunMode::chosenByMachine;
  WindowOptions window;
  TerminalOptions terminal;
  HeadlessOptions headless;
  CalcOptions calc;
  DesignOptions design;
  SheetPageOptions sheetPage;
};

// Reads the arguments after the program's name. A mode (--window,
// --terminal, --headless, --calc, --design, --sheet-html, --help, --version)
// may stand anywhere. Without one, options that only the window takes choose
// the window, those only the terminal takes the terminal; otherwise the mode
// stays chosenByMachine. The refusal is one sentence, a suggestion included
// where one is plain ("did you mean --calc --json?"). A line that is well
// formed but that its mode refuses (--json with --csv) is accepted with the
// refusal in the mode's record, for the mode to say in its own voice.
Result<CommandLine> readCommandLine(const std::vector<std::string>& arguments);

// The options of a host's record (`host` is RunMode::window, terminal or
// headless) as words, the form in which they cross to the host's module.
std::vector<std::string> hostOptionWords(const CommandLine& line, RunMode host);

// Those words read back into the host's record, in the module: the same
// record hostOptionWords was given, its refusal included.
Result<CommandLine> readHostOptionWords(RunMode host, const std::vector<std::string>& words);

// The usage text of --help and of a refused command line.
extern const char* const kUsage;

}  // namespace dalmoret
