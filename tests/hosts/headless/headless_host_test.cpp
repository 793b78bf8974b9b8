// SPDX-License-Identifier: MIT
// The headless host itself: one script item a poll, shots and their files,
// beeps, and the end.png every ending with a screen leaves.

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "hosts/headless/headless_fixture.hpp"
#include "support/golden_png.hpp"

namespace dalmoret::headless_test {
namespace {

TEST_F(HeadlessTest, HostTakesOneItemPerPoll) {
  HeadlessHost host(script("a{idle 2}{F1}{shot one}{idle 0}{Enter}"), path(""));
  const ScreenView view = screenView();
  const std::vector<Text> polls{"a", "", "", extended(59), "", "\r"};
  for (const Text& expected : polls) EXPECT_EQ(host.pollKey(view), expected);
  EXPECT_FALSE(host.endedTheRun());
  for (int poll = 0; poll < 2; ++poll) {
    const ProgramEnd end = endOfPoll(host);
    EXPECT_EQ(end.status, ExitStatus::scriptEnded);
    EXPECT_EQ(end.report, "key script ended");
  }
  EXPECT_TRUE(fs::exists(path("one.png")));
}

TEST_F(HeadlessTest, ShotsWithoutDirectoryAreSkippedAndBeepsCounted) {
  HeadlessHost host(script("{shot a}x"), std::nullopt);
  installHost(&host);
  EXPECT_EQ(pollKey(), "");
  EXPECT_EQ(pollKey(), "x");
  beep();
  beep();
  EXPECT_EQ(host.beepCount(), 2);
  EXPECT_TRUE(fs::is_empty(directory));
}

TEST_F(HeadlessTest, ShotThatCannotBeWrittenIsReported) {
  fs::create_directories(path("taken.png"));  // a directory where the file should go
  HeadlessHost host(script("{shot taken}"), directory.string());
  const ProgramEnd end = endOfPoll(host);
  EXPECT_EQ(end.status, ExitStatus::failure);
  EXPECT_NE(end.report.find("taken.png"), std::string::npos) << end.report;
  EXPECT_EQ(fs::directory_iterator(directory)->path(), path("taken.png")) << "a file was left";
}

// Where a shot or end.png is a symbolic link, the link is replaced by the new
// file and what it pointed to stays as it was.
TEST_F(HeadlessTest, ShotsReplaceLinksInsteadOfFollowingThem) {
  fs::create_directories(path("shots"));
  for (const char* name : {"kept", "kept-end"}) std::ofstream(path(name)) << "precious";
  fs::create_symlink(path("kept"), path("shots/a.png"));
  fs::create_symlink(path("kept-end"), path("shots/end.png"));
  fs::create_symlink(path("nowhere"), path("shots/b.png"));
  const RunResult result =
      run({"--keys", "{shot a}{shot b}q", "--shots", path("shots")}, pollUntilQuit);
  ASSERT_EQ(result.status, 0) << result.err;
  for (const char* name : {"kept", "kept-end"}) {
    std::ifstream file(path(name));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "precious") << name;
  }
  EXPECT_FALSE(fs::exists(path("nowhere")));
  for (const char* name : {"a.png", "b.png", "end.png"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path("shots") + "/" + name))) << name;
  }
  EXPECT_EQ(decodePng(path("shots/end.png")), renderScreen(screenView()));
  EXPECT_EQ(std::distance(fs::directory_iterator(path("shots")), {}), 3) << "a file was left";
}

// Every ending that has a screen leaves it as end.png: the clean end, the
// script used up, a script found bad as it is read, a shot that failed.
// A run that never began leaves none.
TEST_F(HeadlessTest, EveryEndingWithAScreenWritesEndPng) {
  ASSERT_EQ(mkfifo(path("keys").c_str(), 0600), 0);
  fs::create_directories(path("s/taken.png"));
  struct Case {
    std::vector<std::string> arguments;
    std::string pipedScript;  // written to the named pipe "keys", when not empty
    int status;
    bool endPng;
  };
  const std::vector<Case> cases{
      {{"--keys", "abq"}, "", 0, true},
      {{"--keys", "ab{idle 3}"}, "", 3, true},
      {{"--keys-file", path("keys")}, "ab{Nope}q", 2, true},
      {{"--keys", "a{shot taken}q"}, "", 1, true},
      {{"--keys", "a{Nope}q"}, "", 2, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.arguments.back() + test.pipedScript);
    fs::remove(path("s/end.png"));
    std::vector<std::string> arguments = test.arguments;
    arguments.insert(arguments.end(), {"--shots", path("s")});
    std::thread writer;
    if (!test.pipedScript.empty()) writer = lateWriter(path("keys"), test.pipedScript, 0);
    const RunResult result = run(arguments, pollUntilQuit);
    if (writer.joinable()) writer.join();
    EXPECT_EQ(result.status, test.status) << result.err;
    ASSERT_EQ(fs::exists(path("s/end.png")), test.endPng);
    if (test.endPng) {
      EXPECT_EQ(decodePng(path("s/end.png")), renderScreen(screenView()));
    }
  }
}

}  // namespace
}  // namespace dalmoret::headless_test
