// dalmoret: design of small single-phase mains transformers.
//
//   dalmoret                 the program in this terminal
//   dalmoret --terminal      the same, failing when there is no terminal
//   dalmoret --headless ...  keys from a script, screens as PNG files
//   dalmoret --calc ...      designs computed without a screen

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/batch_calculator.hpp"
#include "app/program.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/terminal/terminal_host.hpp"

namespace {

const char* const kUsage =
    "usage: dalmoret [--terminal]\n"
    "       dalmoret --headless (--keys SCRIPT | --keys-file FILE) [--shots DIR] [--pictures DIR]\n"
    "       dalmoret --calc [--json] [V1 V2 I]\n"
    "       dalmoret --help\n"
    "\n"
    "  --terminal   run in this terminal (the default when there is one)\n"
    "  --headless   run with keys from a script; --shots writes PNG screens\n"
    "  --calc       compute designs for primary voltage V1, secondary voltage V2\n"
    "               and secondary current I (whole numbers 0-9999); without\n"
    "               numbers, one design per line of standard input\n"
    "  --json       with --calc: one JSON object per design\n";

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

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const std::string mode = arguments.empty() ? std::string() : arguments.front();
  std::vector<std::string> rest;
  if (!arguments.empty()) rest.assign(arguments.begin() + 1, arguments.end());

  if (mode == "--help" || mode == "-h") {
    std::cout << kUsage;
    return 0;
  }
  const std::string pictureDir = defaultPictureDir();
  if (mode == "--calc") return dalmoret::runBatchCalculator(rest, std::cin, std::cout, std::cerr);
  if (mode == "--headless")
    return dalmoret::runHeadless(rest, pictureDir, dalmoret::runProgramOnHost);
  if (mode == "--terminal")
    return dalmoret::runTerminal(rest, pictureDir, dalmoret::runProgramOnHost);
  if (mode.empty()) {
    if (dalmoret::terminalAvailable())
      return dalmoret::runTerminal(rest, pictureDir, dalmoret::runProgramOnHost);
    std::cerr << "dalmoret: no display or terminal to run in; standard input and output\n"
                 "must be a terminal, or use one of the options below.\n\n"
              << kUsage;
    return 2;
  }
  std::cerr << "dalmoret: unknown option '" << mode << "'\n\n" << kUsage;
  return 2;
}
