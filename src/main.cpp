// dalmoret: design of small single-phase mains transformers.
//
//   dalmoret                 the program in a window, or else in this terminal
//   dalmoret --window ...    in a window, failing when no display can be opened
//   dalmoret --terminal      in this terminal, failing when there is none
//   dalmoret --headless ...  keys from a script, screens as PNG files
//   dalmoret --calc ...      designs computed without a screen
//   dalmoret --sheet-html .. the winding sheet of a design as an HTML page
//
// The mode may stand anywhere on the command line; every other argument goes,
// in its order, to the mode's own options.

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "batch/batch_calculator.hpp"
#include "batch/sheet_page.hpp"
#include "hosts/headless/headless_host.hpp"
#if DALMORET_WITH_TERMINAL
#include "hosts/terminal/terminal_host.hpp"
#endif
#if DALMORET_WITH_WINDOW
#include "hosts/window/window_host.hpp"
#endif
#include "program/program.hpp"
#include "runtime/parsed.hpp"
#include "runtime/translation.hpp"

namespace {

const char* const kUsage =
    "usage: dalmoret [--window] [--fullscreen] [--scaling=sharp|nearest|square] [--pictures DIR]\n"
    "       dalmoret --terminal [--graphics=auto|kitty|sixel|iterm|blocks] [--pictures DIR]\n"
    "       dalmoret --headless (--keys SCRIPT | --keys-file FILE) [--shots DIR] [--pictures DIR]\n"
    "       dalmoret --calc [--json | --csv] [--all] [--sheet [--hz 60]] [--jobs N] [V1 V2 I]\n"
    "       dalmoret --sheet-html [--hz 60] V1 V2 I > hoja.html\n"
    "       dalmoret --help\n"
    "       dalmoret --version\n"
    "\n"
    "  --window     run in a window (the default when a display can be opened)\n"
    "  --fullscreen start the window in fullscreen (Alt+Enter or F11 toggle it)\n"
    "  --scaling    sharp: crisp 4:3 (the default); nearest: 4:3 by nearest\n"
    "               neighbour alone; square: square pixels, whole-number scale\n"
    "  --terminal   run in this terminal (the default without a display)\n"
    "  --graphics   with --terminal, how it shows the screen: auto (an image where\n"
    "               the terminal can show one), kitty, sixel, iterm, or blocks\n"
    "               (characters only)\n"
    "  --pictures   the directory holding the picture files\n"
    "  --headless   run with keys from a script; --shots writes PNG screens\n"
    "  --calc       compute designs for primary voltage V1, secondary voltage V2\n"
    "               and secondary current I (whole numbers 0-9999); without\n"
    "               numbers, one design per line of standard input\n"
    "  --json       with --calc: one JSON object per design\n"
    "  --csv        with --calc: a header row, then one row per design\n"
    "  --all        with --calc: also the values the result screens leave out\n"
    "  --sheet      with --calc: also the winding sheet of each design (wires,\n"
    "               layers, losses, output under load, fuses, warnings)\n"
    "  --hz 60      with --sheet or --sheet-html: for 60 Hz mains (default 50)\n"
    "  --jobs N     with --calc: compute a large input on N threads\n"
    "  --sheet-html the winding sheet of one design as a printable HTML page\n";

enum class RunMode { chosenByMachine, window, terminal, headless, calc, sheetHtml, help, version };

struct CommandLine {
  RunMode mode = RunMode::chosenByMachine;
  std::vector<std::string> options;  // for the mode, in their order
};

struct ModeFlag {
  std::string_view flag;
  RunMode mode;
};

constexpr ModeFlag kModeFlags[] = {
    {"--window", RunMode::window},        {"--terminal", RunMode::terminal},
    {"--headless", RunMode::headless},    {"--calc", RunMode::calc},
    {"--sheet-html", RunMode::sheetHtml},
};

// Options whose next argument is their value, never a mode.
constexpr std::string_view kOptionsWithValue[] = {"--keys", "--keys-file", "--shots", "--pictures"};

dalmoret::Parsed<CommandLine> readCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::string_view modeGiven;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    const auto flag = std::find_if(std::begin(kModeFlags), std::end(kModeFlags),
                                   [&](const ModeFlag& mode) { return mode.flag == argument; });
    if (flag == std::end(kModeFlags)) {
      line.options.push_back(argument);
      const bool takesValue = std::find(std::begin(kOptionsWithValue), std::end(kOptionsWithValue),
                                        argument) != std::end(kOptionsWithValue);
      if (takesValue && index + 1 < arguments.size()) line.options.push_back(arguments[++index]);
      continue;
    }
    if (!modeGiven.empty() && modeGiven != flag->flag) {
      return dalmoret::Refusal{"choose one of " + std::string(modeGiven) + " and " + argument};
    }
    modeGiven = flag->flag;
    line.mode = flag->mode;
  }
  if (line.mode == RunMode::chosenByMachine && !line.options.empty() &&
      (line.options.front() == "--help" || line.options.front() == "-h")) {
    line.mode = RunMode::help;
  }
  if (line.mode == RunMode::chosenByMachine && !line.options.empty() &&
      line.options.front() == "--version") {
    line.mode = RunMode::version;
  }
  return line;
}

// An installed program keeps its pictures in ../share/dalmoret beside its own
// directory; a program run from its build tree uses the source tree's.
std::string defaultPictureDir() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const auto installed = program.parent_path().parent_path() / "share" / "dalmoret";
    if (std::filesystem::exists(installed / "trans.cga", error)) return installed.string();
  }
  return DALMORET_PICTURE_DIR;
}

// A build may leave out the window or the terminal (DALMORET_WITH_WINDOW,
// DALMORET_WITH_TERMINAL); asking for one that is missing is a usage error.
[[maybe_unused]] int hostMissing(std::string_view host) {
  std::cerr << "dalmoret: this build of dalmoret has no " << host
            << "; use --headless or --calc, or a build with it.\n";
  return 2;
}

bool windowCanOpen() {
#if DALMORET_WITH_WINDOW
  return dalmoret::windowAvailable();
#else
  return false;
#endif
}

bool terminalCanRun() {
#if DALMORET_WITH_TERMINAL
  return dalmoret::terminalAvailable();
#else
  return false;
#endif
}

int runWindow(const std::vector<std::string>& options, const std::string& pictureDir) {
#if DALMORET_WITH_WINDOW
  return dalmoret::runWindow(options, pictureDir, dalmoret::runProgramOnHost);
#else
  (void)options;
  (void)pictureDir;
  return hostMissing("window");
#endif
}

int runTerminal(const std::vector<std::string>& options, const std::string& pictureDir) {
#if DALMORET_WITH_TERMINAL
  return dalmoret::runTerminal(options, pictureDir, dalmoret::runProgramOnHost);
#else
  (void)options;
  (void)pictureDir;
  return hostMissing("terminal host");
#endif
}

int runCommandLine(int argc, char** argv) {
  const dalmoret::Parsed<CommandLine> parsed =
      readCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.ok()) {
    std::cerr << "dalmoret: " << parsed.refusal() << "\n\n" << kUsage;
    return 2;
  }
  const CommandLine& line = parsed.value();
  const std::string pictureDir = defaultPictureDir();
  switch (line.mode) {
    case RunMode::help:
      std::cout << kUsage << "\nWithout --pictures, the pictures are read from " << pictureDir
                << "\n";
      return 0;
    case RunMode::version:
      std::cout << DALMORET_NAME " " DALMORET_VERSION "\n";
      return 0;
    case RunMode::calc:
      return dalmoret::runBatchCalculator(line.options, STDIN_FILENO, STDOUT_FILENO, std::cerr);
    case RunMode::sheetHtml:
      return dalmoret::runSheetPage(line.options, STDOUT_FILENO, std::cerr);
    case RunMode::headless:
      return dalmoret::runHeadless(line.options, pictureDir, dalmoret::runProgramOnHost);
    case RunMode::window:
      return runWindow(line.options, pictureDir);
    case RunMode::terminal:
      return runTerminal(line.options, pictureDir);
    case RunMode::chosenByMachine:
      break;
  }
  // The window when a display can be opened, else the terminal; each host
  // refuses the options it does not take.
  if (windowCanOpen()) return runWindow(line.options, pictureDir);
  if (terminalCanRun()) return runTerminal(line.options, pictureDir);
  std::cerr << "dalmoret: no display or terminal to run in; standard input and output\n"
               "must be a terminal, or use one of the options below.\n\n"
            << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing is expected to escape; should anything, the user gets a sentence
  // and a failure status rather than an abort.
  dalmoret::startTranslations();
  try {
    return runCommandLine(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "dalmoret: out of memory\n";
  } catch (const std::exception& failure) {
    std::cerr << "dalmoret: " << failure.what() << "\n";
  }
  return 1;
}
