// SPDX-License-Identifier: MIT
// The command line as the program reads it before any host is chosen.

#include "entry/command_line.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace dalmoret {
namespace {

std::vector<std::string> words(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> result;
  for (std::string word; stream >> word;) result.push_back(word);
  return result;
}

struct Accepted {
  const char* arguments;
  RunMode mode;
  const char* options;  // as the mode receives them, joined by blanks
};

TEST(CommandLine, EachModeGetsItsOptionsInTheFormItReads) {
  const Accepted cases[] = {
      {"", RunMode::chosenByMachine, ""},
      {"--pictures dir", RunMode::chosenByMachine, "--pictures dir"},
      {"--pictures=dir", RunMode::chosenByMachine, "--pictures dir"},
      // Options only one host takes choose that host.
      {"--fullscreen", RunMode::window, "--fullscreen"},
      {"--scaling nearest --pictures d", RunMode::window, "--scaling=nearest --pictures d"},
      {"--graphics=sixel", RunMode::terminal, "--graphics=sixel"},
      // The mode may stand anywhere; a value is never taken for a mode.
      {"--keys --calc --headless", RunMode::headless, "--keys --calc"},
      {"--json 220 --calc 12 1", RunMode::calc, "--json 220 12 1"},
      {"--calc --jobs=3 -5 1 2", RunMode::calc, "--jobs 3 -5 1 2"},
      {"--calc --help", RunMode::calc, "--help"},
      {"--headless -h", RunMode::headless, "--help"},
      {"--window --help", RunMode::help, ""},
      {"-h", RunMode::help, ""},
      {"-V", RunMode::version, ""},
      {"--version", RunMode::version, ""},
  };
  for (const Accepted& accepted : cases) {
    const Result<CommandLine> line = readCommandLine(words(accepted.arguments));
    ASSERT_TRUE(line.ok()) << accepted.arguments << ": " << line.refusal();
    EXPECT_EQ(line.value().mode, accepted.mode) << accepted.arguments;
    std::string options;
    for (const std::string& option : line.value().options) {
      options += (options.empty() ? "" : " ") + option;
    }
    EXPECT_EQ(options, accepted.options) << accepted.arguments;
  }
}

struct Refused {
  const char* arguments;
  const char* refusal;
};

TEST(CommandLine, TheWrongArgumentIsNamedWithTheLikelyFix) {
  const Refused cases[] = {
      {"--bogus", "unknown option '--bogus'"},
      {"--jsno", "unknown option '--jsno'; did you mean --json?"},
      {"--full", "unknown option '--full'; did you mean --fullscreen?"},
      {"-x", "unknown option '-x'"},
      {"--json", "--json goes with --calc; did you mean dalmoret --calc --json?"},
      {"--shots s --keys k",
       "--shots goes with --headless; did you mean dalmoret --headless --shots s --keys k?"},
      {"220 12 1", "unexpected argument '220'; did you mean dalmoret --calc 220 12 1?"},
      {"--calc --fullscreen", "--fullscreen is not an option of --calc; it goes with --window"},
      {"--headless --json", "--json is not an option of --headless; it goes with --calc"},
      {"--version --json", "--json is not an option of --version; it goes with --calc"},
      {"--headless --keys k extra", "--headless takes no argument 'extra'"},
      {"--fullscreen --graphics=kitty",
       "--fullscreen goes with --window and --graphics with --terminal; choose one"},
      {"--window --calc", "choose one of --window and --calc"},
      {"--help --version", "choose one of --help and --version"},
      {"--pictures", "--pictures needs a directory"},
      {"--calc --jobs", "--jobs needs a number of threads"},
      {"--pictures a --pictures b", "--pictures is given twice"},
      {"--scaling", "--scaling needs one of sharp, nearest or square: --scaling=sharp"},
      {"--scaling=round", "--scaling takes sharp, nearest or square, not 'round'"},
      {"--terminal --graphics=png",
       "--graphics takes auto, kitty, sixel, iterm or blocks, not 'png'"},
      {"--fullscreen=yes", "--fullscreen takes no value"},
      // What the user typed is shown, never sent to the terminal as it is.
      {"--\x1b[2J", "unknown option '--\\x1b[2J'"},
  };
  for (const Refused& refused : cases) {
    const Result<CommandLine> line = readCommandLine(words(refused.arguments));
    ASSERT_FALSE(line.ok()) << refused.arguments;
    EXPECT_EQ(line.refusal(), refused.refusal) << refused.arguments;
  }
}

}  // namespace
}  // namespace dalmoret
