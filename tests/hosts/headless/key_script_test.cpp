// SPDX-License-Identifier: MIT
// Key scripts: their notation, the faults they are refused for, and scripts
// read from pipes as the program goes.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "hosts/headless/headless_fixture.hpp"

namespace dalmoret::headless_test {
namespace {

// The first two tests call parseKeyScript directly and compare its items or its refusal text. The
// later ones run the whole program on pipes, where the way a script arrives matters as well as
// what it says. The small builders here make the expected items: each sets the kind and the one
// field that goes with it and leaves the others empty or zero, because the comparison is between
// whole lists of items.
ScriptItem key(Text text) { return {ScriptItemKind::key, std::move(text), {}, 0}; }
ScriptItem shot(std::string name) { return {ScriptItemKind::shot, {}, std::move(name), 0}; }
ScriptItem idle(std::int64_t polls) { return {ScriptItemKind::idle, {}, {}, polls}; }

TEST(KeyScript, ReadsKeysNamesAndActions) {
  struct Case {
    std::string script;
    std::vector<ScriptItem> items;
  };
  // Plain characters become code page 437 bytes, so "ñ" turns from two UTF-8 bytes into the single
  // byte a4. Only '{' is special: it is typed as {{}, while a lone '}' stands for itself. Line
  // ends give no key. Key names match in either case. The 251-byte name is the longest accepted,
  // and "ending" shows that only the exact name "end" is reserved.
  const std::vector<Case> cases{
      {"", {}},
      {"a1 ~}", {key("a"), key("1"), key(" "), key("~"), key("}")}},
      {"ñÑá", {key("\xa4"), key("\xa5"), key("\xa0")}},
      {"{Enter}{Backspace}{Esc}{Tab}{Space}{{}",
       {key("\r"), key("\b"), key("\x1b"), key("\t"), key(" "), key("{")}},
      {"{F1}{F10}{Home}{Up}{PgUp}{Left}{Right}{End}{Down}{PgDn}{Ins}{Del}",
       {key(extended(59)), key(extended(68)), key(extended(71)), key(extended(72)),
        key(extended(73)), key(extended(75)), key(extended(77)), key(extended(79)),
        key(extended(80)), key(extended(81)), key(extended(82)), key(extended(83))}},
      {"{enter}{f5}", {key("\r"), key(extended(63))}},
      {"1\n2\r\n", {key("1"), key("2")}},
      {"{shot title}{idle 700}{shot año 2}{idle 0}{idle 1000000}",
       {shot("title"), idle(700), shot("año 2"), idle(0), idle(1000000)}},
      {"{shot " + std::string(251, 'n') + "}{shot ending}",
       {shot(std::string(251, 'n')), shot("ending")}},
  };
  for (const Case& test : cases) {
    const Parsed<std::vector<ScriptItem>> parsed = parseKeyScript(test.script);
    // Fatal, because the next check reads the value, which a refused script does not have.
    ASSERT_TRUE(parsed.ok()) << "script: " << test.script << "\n" << parsed.refusal();
    EXPECT_EQ(parsed.value(), test.items) << "script: " << test.script;
  }
}

TEST(KeyScript, BadScriptsNameThePosition) {
  struct Case {
    std::string script;
    std::string message;  // a part of the error message
  };
  // Positions count characters from 1, not bytes, and a fault inside braces is placed at its '{'.
  // In "{shot ñ}x\x01" the braces take characters 1 to 8 and x is 9, so the fault is at 10, though
  // ñ is two bytes long. The idle count with 23 digits does not fit in 64 bits, yet must get the
  // same message as 1000001.
  const std::vector<Case> cases{
      {"12{Foo}", "character 3: unknown key name {Foo}"},
      {"{}", "character 1: unknown key name {}"},
      {"ab{Enter", "character 3: '{' is never closed"},
      {"{Enter{Esc}", "character 1: '{' is never closed"},
      {"ñ{shot a/b}", "character 2: shot name \"a/b\""},
      {"{shot ..}", "character 1: shot name \"..\""},
      {"{shot x\\y}", "character 1: shot name"},
      {"{shot  }", "character 1: {shot NAME} needs a name"},
      {"{idle}", "character 1: unknown key name {idle}"},
      {"{idle 5x}", "character 1: {idle 5x}: not a whole number"},
      {"{idle 1000001}", "character 1: {idle 1000001}: more than 1000000 polls"},
      {"{idle 99999999999999999999999}", "more than 1000000 polls"},
      {"ab{shot end}", "character 3: shot name \"end\" is kept for the last screen, end.png"},
      {"{shot " + std::string(252, 'n') + "}", "shot name longer than 251 bytes"},
      {"x{" + std::string(400, 'n'), "character 2: no '}' within 300 bytes"},
      {"{{Esc}", "character 1: '{' is never closed"},
      {"é{{", "character 2: '{' is never closed"},
      {"{shot ñ}x\x01", "character 10: not a key"},
      {"a\xc3", "character 2: not a key"},
      {"€", "character 1: \"€\" is not a code page 437 character"},
  };
  for (const Case& test : cases) {
    const Parsed<std::vector<ScriptItem>> parsed = parseKeyScript(test.script);
    ASSERT_FALSE(parsed.ok()) << "accepted: " << test.script;
    EXPECT_NE(parsed.refusal().find(test.message), std::string::npos)
        << "script: " << test.script << "\nmessage: " << parsed.refusal();
  }
}

// A script from a pipe is read as the program goes: a long one runs to its
// end, and a fault is found where it stands, after the keys before it.
TEST_F(HeadlessTest, ScriptsFromPipesAreReadAsTheyGo) {
  struct Case {
    std::string script;
    int status;
    std::string err;
  };
  // 8 << 20 is 8388608 bytes, far more than a pipe normally holds, so these scripts pass only if
  // they are read while being written. The unclosed brace follows that many keys, hence character
  // 8388609.
  const std::vector<Case> cases{
      {std::string(8 << 20, '\n') + "{shot piped}q", 0, ""},
      {"ab{Nope}q", 2, "dalmoret: key script, character 3: unknown key name {Nope}\n"},
      {std::string(8 << 20, 'x') + "{Esc", 2,
       "dalmoret: key script, character 8388609: '{' is never closed\n"},
  };
  for (const Case& test : cases) {
    // Screens left by the case before would otherwise satisfy the checks on files below.
    fs::remove_all(path("s"));
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // The writer needs its own thread: a long script fills the pipe, and write then blocks until
    // run reads from it.
    std::thread writer([&] {
      for (std::size_t done = 0; done < test.script.size();) {
        // A write to a pipe may take only part of the data, so the loop goes on from what was
        // accepted.
        const ssize_t count = write(ends[1], test.script.data() + done, test.script.size() - done);
        if (count <= 0) break;
        done += static_cast<std::size_t>(count);
      }
      // Closing the write end gives the reader its end of input.
      close(ends[1]);
    });
    const RunResult result = run(
        {"--keys-file", "/dev/fd/" + std::to_string(ends[0]), "--shots", path("s")}, pollUntilQuit);
    writer.join();
    // The read end stays open until the writer is done, since writing to a pipe with no reader
    // raises SIGPIPE.
    close(ends[0]);
    EXPECT_EQ(result.status, test.status) << result.err;
    EXPECT_EQ(result.err, test.err);
    // The last screen is saved even when the script is refused partway.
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

// While the program waits for a writer, Ctrl+C and other signals end it.
TEST_F(HeadlessTest, WaitForAWriterEndsOnASignal) {
  const std::string fifo = path("keys");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const int signalNumber : {SIGINT, SIGTERM}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The program runs as a separate process, so the signal ends it and not the test. An ignored
    // signal stays ignored across exec, which is why its action is reset first.
    if (child == 0) {
      // Default actions for the signals, as a shell leaves them.
      signal(signalNumber, SIG_DFL);
      execl(DALMORET_BINARY, DALMORET_BINARY, "--headless", "--keys-file", fifo.c_str(),
            static_cast<char*>(nullptr));
      // Reached only if execl fails; _exit leaves without running the exit handlers copied from
      // the test process.
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    // With WNOHANG, 0 means the child is still running. Nothing ever opens the pipe for writing,
    // so it should still be waiting.
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "it did not wait for the writer";
    kill(child, signalNumber);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must die of the signal itself; catching it and exiting with a status would not
    // pass.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
  }
}

}  // namespace
}  // namespace dalmoret::headless_test
