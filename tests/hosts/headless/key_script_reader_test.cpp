// SPDX-License-Identifier: MIT
// Key scripts read from pipes as the program goes.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "hosts/headless/headless_fixture.hpp"

namespace dalmoret::headless_test {
namespace {

// A script from a pipe is read as the program goes: a long one runs to its
// end, and a fault is found where it stands, after the keys before it.
TEST_F(HeadlessTest, ScriptsFromPipesAreReadAsTheyGo) {
  struct Case {
    std::string script;
    int status;
    std::string err;
  };
  const std::vector<Case> cases{
      {std::string(8 << 20, '\n') + "{shot piped}q", 0, ""},
      {"ab{Nope}q", 2, "dalmoret: key script, character 3: unknown key name {Nope}\n"},
      {std::string(8 << 20, 'x') + "{Esc", 2,
       "dalmoret: key script, character 8388609: '{' is never closed\n"},
  };
  for (const Case& test : cases) {
    fs::remove_all(path("s"));
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::thread writer([&] {
      for (std::size_t done = 0; done < test.script.size();) {
        const ssize_t count = write(ends[1], test.script.data() + done, test.script.size() - done);
        if (count <= 0) break;
        done += static_cast<std::size_t>(count);
      }
      close(ends[1]);
    });
    const RunResult result = run(
        {"--keys-file", "/dev/fd/" + std::to_string(ends[0]), "--shots", path("s")}, pollUntilQuit);
    writer.join();
    close(ends[0]);
    EXPECT_EQ(result.status, test.status) << result.err;
    EXPECT_EQ(result.err, test.err);
    EXPECT_TRUE(fs::exists(path("s/end.png")));
    EXPECT_EQ(fs::exists(path("s/piped.png")), test.status == 0);
  }
}

// A named pipe whose writer comes later is waited for, however late it is:
// the program runs on the keys it writes.
TEST_F(HeadlessTest, NamedPipeWaitsForItsWriter) {
  ASSERT_EQ(mkfifo(path("keys").c_str(), 0600), 0);
  std::thread writer = lateWriter(path("keys"), "{shot late}q", 300);
  const RunResult result = run({"--keys-file", path("keys"), "--shots", path("s")}, pollUntilQuit);
  writer.join();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(fs::exists(path("s/late.png")));
}

// While the program waits for the keys of a named pipe, Ctrl+C and other
// signals end it. The signal is sent only once the program holds the pipe
// open; the writer opened then sends nothing, so the program still waits.
TEST_F(HeadlessTest, WaitForAWriterEndsOnASignal) {
  const std::string fifo = path("keys");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const int signalNumber : {SIGINT, SIGTERM}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Default actions for the signals, as a shell leaves them.
      signal(signalNumber, SIG_DFL);
      execl(DALMORET_BINARY, DALMORET_BINARY, "--headless", "--keys-file", fifo.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    const int writer = writerOnceRead(fifo);
    EXPECT_GE(writer, 0) << "the program did not open the pipe";
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "it did not wait for the keys";
    kill(child, signalNumber);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (writer >= 0) close(writer);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
  }
}

}  // namespace
}  // namespace dalmoret::headless_test
