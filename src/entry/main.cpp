// SPDX-License-Identifier: MIT
// dalmoret: design of small single-phase mains transformers.
//
//   dalmoret                 the program in a window, or else in this terminal
//   dalmoret --window ...    in a window, failing when no display can be opened
//   dalmoret --terminal      in this terminal, failing when there is none
//   dalmoret --headless ...  keys from a script, screens as PNG files
//   dalmoret --calc ...      designs computed without a screen
//   dalmoret --design ...    the winding design of a transformer
//   dalmoret --sheet-html .. the winding sheet of a design as an HTML page
//
// command_line.cpp reads the whole command line into the record of its mode
// first; this file only chooses the mode and hands it its record.

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "batch/batch_calculator.hpp"
#include "batch/design_run.hpp"
#include "batch/sheet_page.hpp"
#include "entry/command_line.hpp"
#include "entry/host_loader.hpp"
#include "hosts/common/run_end.hpp"
#include "runtime/exit_status.hpp"
#include "runtime/translation.hpp"

namespace {

using dalmoret::HostName;

// An installed program keeps its pictures in ../share/dalmoret beside its own
// directory; a program run from its build tree uses the source tree's. Only
// --help and the hosts ask.
std::string defaultPictureDir() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const auto installed = program.parent_path().parent_path() / "share" / "dalmoret";
    if (std::filesystem::exists(installed / "trans.cga", error)) return installed.string();
  }
  return DALMORET_PICTURE_DIR;
}

// What main says of each host, in the order of HostName. A build may leave
// out the window or the terminal (DALMORET_WITH_WINDOW,
// DALMORET_WITH_TERMINAL); asking for one that is missing is a usage error.
struct HostFacts {
  bool inBuild;
  const char* cannotRun;    // the message when its module cannot be used
  const char* missingHost;  // its name in the message of a build without it
};

constexpr HostFacts kHostFacts[] = {
    {true, dalmoret::translatable("cannot run with --headless: {1}"), ""},
    {DALMORET_WITH_TERMINAL, dalmoret::translatable("cannot run in the terminal: {1}"),
     dalmoret::translatable("terminal host")},
    {DALMORET_WITH_WINDOW, dalmoret::translatable("cannot open a window: {1}"),
     dalmoret::translatable("window")},
};

const HostFacts& factsOf(HostName host) { return kHostFacts[static_cast<int>(host)]; }

bool windowCanOpen() {
  // Without a desktop named there is no window to open, and no reason to
  // load SDL only for it to find that out (its module repeats the test).
  const auto named = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (!named("DISPLAY") && !named("WAYLAND_DISPLAY") && !named("SDL_VIDEODRIVER")) return false;
  if (!factsOf(HostName::window).inBuild) return false;
  std::string failure;
  const dalmoret::HostModule* module = dalmoret::hostModule(HostName::window, failure);
  return module != nullptr && module->canRun() != 0;
}

// The host of `mode` (window, terminal or headless), run on its record.
int runHost(HostName host, dalmoret::RunMode mode, const dalmoret::CommandLine& line) {
  const HostFacts& facts = factsOf(host);
  if (!facts.inBuild) {
    std::cerr << "dalmoret: "
              << dalmoret::translate(
                     "this build of dalmoret has no {1}; use --headless or --calc, or a build "
                     "with it.",
                     {dalmoret::translate(facts.missingHost)})
              << "\n";
    return dalmoret::exitCode(dalmoret::ExitStatus::usage);
  }
  std::string failure;
  const dalmoret::HostModule* module = dalmoret::hostModule(host, failure);
  if (module == nullptr) {
    std::cerr << "dalmoret: " << dalmoret::translate(facts.cannotRun, {failure}) << "\n";
    return dalmoret::exitCode(dalmoret::ExitStatus::usage);
  }
  const std::vector<std::string> options = dalmoret::hostOptionWords(line, mode);
  std::vector<const char*> words;
  words.reserve(options.size());
  for (const std::string& option : options) words.push_back(option.c_str());
  return module->run(static_cast<int>(words.size()), words.data(), defaultPictureDir().c_str());
}

int runCommandLine(int argc, char** argv) {
  using dalmoret::RunMode;
  const dalmoret::Result<dalmoret::CommandLine> parsed =
      dalmoret::readCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.ok()) {
    std::cerr << "dalmoret: " << parsed.refusal() << "\n"
              << dalmoret::translate("Try 'dalmoret --help' for the options.") << "\n";
    return dalmoret::exitCode(dalmoret::ExitStatus::usage);
  }
  const dalmoret::CommandLine& line = parsed.value();
  const RunMode mode = line.mode;
  switch (mode) {
    case RunMode::help:
      return dalmoret::writeStandardOutput(
          std::string(dalmoret::translate(dalmoret::kUsage)) + "\n" +
              dalmoret::translate("Without --pictures, the pictures are read from {1}",
                                  {defaultPictureDir()}) +
              "\n",
          dalmoret::exitCode(dalmoret::ExitStatus::success), std::cout, std::cerr);
    case RunMode::version:
      return dalmoret::writeStandardOutput(DALMORET_NAME " " DALMORET_VERSION "\n",
                                           dalmoret::exitCode(dalmoret::ExitStatus::success),
                                           std::cout, std::cerr);
    case RunMode::calc:
      return dalmoret::runBatchCalculator(line.calc, STDIN_FILENO, STDOUT_FILENO, std::cerr);
    case RunMode::design:
      return dalmoret::exitCode(dalmoret::runDesign(line.design));
    case RunMode::sheetHtml:
      return dalmoret::runSheetPage(line.sheetPage, STDOUT_FILENO, std::cerr);
    case RunMode::headless:
      return runHost(HostName::headless, mode, line);
    case RunMode::window:
      return runHost(HostName::window, mode, line);
    case RunMode::terminal:
      return runHost(HostName::terminal, mode, line);
    case RunMode::chosenByMachine:
      break;
  }
  // The window when a display can be opened, else the terminal. A terminal
  // module that cannot be loaded is named rather than taken for no terminal.
  if (windowCanOpen()) return runHost(HostName::window, RunMode::window, line);
  if (factsOf(HostName::terminal).inBuild) {
    std::string failure;
    const dalmoret::HostModule* terminal = dalmoret::hostModule(HostName::terminal, failure);
    if (terminal == nullptr || terminal->canRun() != 0) {
      return runHost(HostName::terminal, RunMode::terminal, line);
    }
  }
  std::cerr << "dalmoret: "
            << dalmoret::translate(
                   "no display or terminal to run in; standard input and output\n"
                   "must be a terminal, or use --headless or --calc (see dalmoret --help).\n");
  return dalmoret::exitCode(dalmoret::ExitStatus::usage);
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing is expected to escape; should anything, the user gets a sentence
  // and a failure status rather than an abort.
  dalmoret::startTranslations();
  try {
    return runCommandLine(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "dalmoret: " << dalmoret::translate("out of memory") << "\n";
  } catch (const std::exception& failure) {
    std::cerr << "dalmoret: " << failure.what() << "\n";
  }
  return dalmoret::exitCode(dalmoret::ExitStatus::failure);
}
