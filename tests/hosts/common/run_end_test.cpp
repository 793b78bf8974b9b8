// SPDX-License-Identifier: MIT
#include "hosts/common/run_end.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace dalmoret {
namespace {

// One run's end as input, with the text expected on each stream: `closingLines` on standard
// output, `expectedReport` on standard error.
struct Case {
  const char* what;
  bool textScreen;
  int status;
  const char* report;
  int errorShown;
  // With the same error 11 showing, RunEnder::program leaves the report as it is, while
  // RunEnder::host has the error appended to it, unless the report is empty.
  RunEnder ender;
  // Empty on a text screen too when the host ended the run, since the program did not get to its
  // closing screen.
  const char* closingLines;
  const char* expectedReport;
};

TEST(RunEnd, SameRuleForEveryHost) {
  std::array<std::uint8_t, kMaxTextColumns * kTextRows> cells{};
  // The cases share these cells, so the graphics ones also show that the grid is not printed when
  // the final screen is a graphics one.
  cells.fill(' ');
  std::memcpy(cells.data(), "Gracias", 7);
  const Case cases[] = {
      {"closing screen", true, 0, "", 0, RunEnder::program, "Gracias\n", ""},
      {"graphics screen", false, 1, "dalmoret: No es CGA: trans.cga", 0, RunEnder::program, "",
       "dalmoret: No es CGA: trans.cga\n"},
      {"report with its line break", true, 1, "failed\n", 0, RunEnder::program, "Gracias\n",
       "failed\n"},
      {"program ended on an error screen", false, 1, "failed", 11, RunEnder::program, "",
       "failed\n"},
      {"host ended on an error screen", true, 3, "key script ended", 11, RunEnder::host, "",
       "key script ended on the error screen of run-time error 11 \"Detectada divisi\u00f3n por "
       "0\"\n"},
      {"host ended with nothing to say", false, 130, "", 11, RunEnder::host, "", ""},
  };
  for (const Case& testCase : cases) {
    ProgramOutcome outcome;
    outcome.status = testCase.status;
    outcome.report = testCase.report;
    outcome.errorShown = testCase.errorShown;
    outcome.finalScreen.graphics = !testCase.textScreen;
    outcome.finalScreen.textColumns = 80;
    outcome.finalScreen.cells = cells.data();
    std::ostringstream out;
    std::ostringstream err;
    // The status comes back as given, 130 included. A report without a line break gets one, so
    // "failed" and "failed\n" print the same.
    EXPECT_EQ(finishRun(outcome, testCase.ender, out, err), testCase.status) << testCase.what;
    EXPECT_EQ(out.str(), testCase.closingLines) << testCase.what;
    EXPECT_EQ(err.str(), testCase.expectedReport) << testCase.what;
  }
}

TEST(RunEnd, PictureDirectoryThatCannotBeEnteredIsNamedWithTheReason) {
  const std::filesystem::path start = std::filesystem::current_path();
  const Result<Done> missing = enterPictureDirectory("no-such-directory");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.refusal(),
            "cannot enter the picture directory no-such-directory: No such file or directory");
  EXPECT_EQ(std::filesystem::current_path(), start);
  // An empty name means staying in the current directory, which counts as success.
  EXPECT_TRUE(enterPictureDirectory("").ok());
  EXPECT_EQ(std::filesystem::current_path(), start);
}

}  // namespace
}  // namespace dalmoret
