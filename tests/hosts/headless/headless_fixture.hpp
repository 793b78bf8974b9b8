// SPDX-License-Identifier: MIT
#pragma once

// What the headless host's tests share: a temporary directory per test, key
// scripts from text, program stand-ins that runHeadless can run, and a run
// with its streams caught.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "entry/command_line.hpp"
#include "hosts/headless/headless_host.hpp"
#include "hosts/headless/key_script_reader.hpp"
#include "runtime/exit_status.hpp"
#include "runtime/run_error.hpp"
#include "runtime/text.hpp"
#include "screen/screen.hpp"

namespace dalmoret::headless_test {

namespace fs = std::filesystem;

inline Text extended(int scanCode) { return Text{'\0', static_cast<char>(scanCode)}; }

// A temporary directory per test, removed afterwards.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    directory = fs::temp_directory_path() /
                ("dalmoret-headless-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(directory);
    fs::create_directories(directory);
  }
  void TearDown() override {
    installHost(nullptr);
    fs::remove_all(directory);
  }
  std::string path(const std::string& name) const { return (directory / name).string(); }

  fs::path directory;
};

inline KeyScriptReader script(std::string text) {
  return KeyScriptReader(KeyScriptSource(std::move(text)));
}

// The end of a run that a poll of `host` brings about.
inline ProgramEnd endOfPoll(HeadlessHost& host) {
  try {
    host.pollKey(screenView());
  } catch (const ProgramEnd& end) {
    EXPECT_TRUE(host.endedTheRun());
    return end;
  }
  ADD_FAILURE() << "the poll did not end the run";
  return {ExitStatus::failure, "no end"};
}

// Program stand-ins: runHeadless takes a plain function.
inline std::string workingDirectorySeen;

inline ProgramOutcome pollUntilQuit(Host&) {
  workingDirectorySeen = fs::current_path().string();
  setScreenMode(1);
  while (pollKey() != "q") {
  }
  return {0, "", screenView()};
}

inline ProgramOutcome endOnClosingScreen(Host&) {
  setScreenMode(0);
  setTextWidth(80);
  setCursor(1, 1);
  printLine(fromUtf8("Diseño terminado   "));
  printLine("");
  printLine("  Adios");
  return {0, "", screenView()};
}

inline ProgramOutcome failWithReport(Host&) {
  setScreenMode(1);
  return {4, "dalmoret: internal fault", screenView()};
}

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

// `dalmoret --headless ARGUMENTS` as the program runs it: the command line
// read (a refusal said as the program says it), then the host run on its
// record.
inline RunResult run(const std::vector<std::string>& arguments, ProgramRunner runner,
                     const std::string& pictureDir = fs::temp_directory_path().string()) {
  std::vector<std::string> line{"--headless"};
  line.insert(line.end(), arguments.begin(), arguments.end());
  const Result<CommandLine> read = readCommandLine(line);
  if (!read.ok()) return {exitCode(ExitStatus::usage), "", "dalmoret: " + read.refusal() + "\n"};
  std::ostringstream out;
  std::ostringstream err;
  const int status = runHeadless(read.value().headless, pictureDir, runner, out, err);
  return {status, out.str(), err.str()};
}

// The writing end of the named pipe `fifo`, opened once a reader holds the
// pipe open (until then a writer's open is refused: no reader); -1 after a
// few seconds without one.
inline int writerOnceRead(const std::string& fifo) {
  for (int attempt = 0; attempt < 500; ++attempt) {
    const int descriptor = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor >= 0 || errno != ENXIO) return descriptor;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

// Writes `script` into the named pipe `fifo` once a reader holds it open,
// after `delayMs`; gives up after a few seconds without a reader.
inline std::thread lateWriter(const std::string& fifo, std::string script, int delayMs) {
  return std::thread([fifo, script = std::move(script), delayMs] {
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    const int descriptor = writerOnceRead(fifo);
    ASSERT_GE(descriptor, 0) << "no reader opened " << fifo;
    EXPECT_EQ(write(descriptor, script.data(), script.size()), static_cast<ssize_t>(script.size()));
    close(descriptor);
  });
}

}  // namespace dalmoret::headless_test
