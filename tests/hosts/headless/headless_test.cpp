#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/headless/headless_host.hpp"
#include "hosts/headless/key_script.hpp"
#include "hosts/headless/png_file.hpp"
#include "program/program.hpp"
#include "runtime/run_error.hpp"
#include "runtime/text.hpp"
#include "screen/graphics.hpp"
#include "screen/screen.hpp"
#include "support/golden_png.hpp"
#include "support/program_harness.hpp"
#include "support/run_command.hpp"

namespace dalmoret {
namespace {

namespace fs = std::filesystem;

// A key without a character is two bytes, a zero and its scan code: F1 is 0, 59 and F10 is 0, 68.
// Listing the chars in braces keeps the zero byte, where a C string would end at it, and the cast
// is needed because braces refuse a narrowing int.
Text extended(int scanCode) { return Text{'\0', static_cast<char>(scanCode)}; }

// These three makers fill the field their kind uses and leave the others empty or zero. As the
// parser test compares whole items, a stray value in an unused field would fail it too.
ScriptItem key(Text text) { return {ScriptItemKind::key, std::move(text), {}, 0}; }
ScriptItem shot(std::string name) { return {ScriptItemKind::shot, {}, std::move(name), 0}; }
ScriptItem idle(std::int64_t polls) { return {ScriptItemKind::idle, {}, {}, polls}; }

TEST(KeyScript, ReadsKeysNamesAndActions) {
  struct Case {
    std::string script;
    std::vector<ScriptItem> items;
  };
  // Keys become code page 437 bytes, ñ turning into A4, while shot names keep their UTF-8 text.
  // Key names match in any case, line breaks are dropped, "{{}" types an opening brace and a lone
  // "}" is a plain key. A name of 251 bytes is the longest taken: with ".png" it makes 255, the
  // usual file name limit on Linux.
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
    // Stop here on a refusal, since value() is read next.
    ASSERT_TRUE(parsed.ok()) << "script: " << test.script << "\n" << parsed.refusal();
    EXPECT_EQ(parsed.value(), test.items) << "script: " << test.script;
  }
}

TEST(KeyScript, BadScriptsNameThePosition) {
  struct Case {
    std::string script;
    std::string message;  // a part of the error message
  };
  // Positions count characters, not bytes: in "ñ{shot a/b}" the brace is the third byte but
  // character 2, and in "{shot ñ}x\x01" the shot takes 8 characters and x the ninth, so the bad
  // byte is character 10. A second "{" before any "}" leaves the first one unclosed, and the first
  // is the one reported. The search for "}" gives up after 300 bytes.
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

// A temporary directory per test, removed afterwards.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep test processes that run side by side out of each
    // other's files. Removing the directory first clears what an earlier process with the same id
    // may have left.
    directory = fs::temp_directory_path() /
                ("dalmoret-headless-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(directory);
    fs::create_directories(directory);
  }
  void TearDown() override {
    // A host that a test installed is a local of that test and already gone, so the pointer to it
    // must not stay behind for the next test.
    installHost(nullptr);
    fs::remove_all(directory);
  }
  std::string path(const std::string& name) const { return (directory / name).string(); }

  fs::path directory;
};

KeyScriptReader script(std::string text) {
  return KeyScriptReader(KeyScriptSource(std::move(text)));
}

// The end of a run that a poll of `host` brings about.
ProgramEnd endOfPoll(HeadlessHost& host) {
  // The host ends a run by throwing ProgramEnd out of pollKey, through whatever the program was
  // doing. endedTheRun() has to agree, as it tells such an end from the program's own.
  try {
    host.pollKey(screenView());
  } catch (const ProgramEnd& end) {
    EXPECT_TRUE(host.endedTheRun());
    return end;
  }
  // ADD_FAILURE does not leave the function, so a value must follow; status -1 matches no expected
  // ending.
  ADD_FAILURE() << "the poll did not end the run";
  return {-1, ""};
}

TEST_F(HeadlessTest, HostTakesOneItemPerPoll) {
  HeadlessHost host(script("a{idle 2}{F1}{shot one}{idle 0}{Enter}"), path(""));
  const ScreenView view = screenView();
  // {idle 2} takes two polls and {idle 0} none, while a shot takes one, which is the empty Text
  // between F1 and Enter. An {idle 0} that took a poll would push "\r" one place back.
  const std::vector<Text> polls{"a", "", "", extended(59), "", "\r"};
  for (const Text& expected : polls) EXPECT_EQ(host.pollKey(view), expected);
  EXPECT_FALSE(host.endedTheRun());
  // The end repeats: a further poll after the script is used up throws the same status and report
  // again.
  for (int poll = 0; poll < 2; ++poll) {
    const ProgramEnd end = endOfPoll(host);
    EXPECT_EQ(end.status, 3);
    EXPECT_EQ(end.report, "key script ended");
  }
  EXPECT_TRUE(fs::exists(path("one.png")));
}

TEST_F(HeadlessTest, ShotsWithoutDirectoryAreSkippedAndBeepsCounted) {
  HeadlessHost host(script("{shot a}x"), std::nullopt);
  installHost(&host);
  // The shot still takes its poll when there is no directory to write to, so a script keeps the
  // same timing with and without --shots.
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
  // A failed shot ends the run with status 1, apart from the 3 of a script used up.
  EXPECT_EQ(end.status, 1);
  EXPECT_NE(end.report.find("taken.png"), std::string::npos) << end.report;
  EXPECT_EQ(fs::directory_iterator(directory)->path(), path("taken.png")) << "a file was left";
}

// Program stand-ins: runHeadless takes a plain function.
std::string workingDirectorySeen;

// Notes its working directory for the test that checks it, then polls until q. Without a q in the
// script the loop is left only by the exception that ends the run. The screen stays in mode 1, so
// the pictures of such a run show the graphics screen.
ProgramOutcome pollUntilQuit(Host&) {
  workingDirectorySeen = fs::current_path().string();
  setScreenMode(1);
  while (pollKey() != "q") {
  }
  return {0, "", screenView()};
}

// Does not poll, so it runs to its end even on an empty script.
ProgramOutcome endOnClosingScreen(Host&) {
  setScreenMode(0);
  setTextWidth(80);
  setCursor(1, 1);
  printLine(fromUtf8("Diseño terminado   "));
  printLine("");
  printLine("  Adios");
  return {0, "", screenView()};
}

// Status 4 is given by no other ending tested here, so seeing it shows that it came from the
// program.
ProgramOutcome failWithReport(Host&) {
  setScreenMode(1);
  return {4, "dalmoret: internal fault", screenView()};
}

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

RunResult run(const std::vector<std::string>& arguments, ProgramRunner runner,
              const std::string& pictureDir = fs::temp_directory_path().string()) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = runHeadless(arguments, pictureDir, runner, out, err);
  return {status, out.str(), err.str()};
}

// Where a shot or end.png is a symbolic link, the link is replaced by the new
// file and what it pointed to stays as it was.
TEST_F(HeadlessTest, ShotsReplaceLinksInsteadOfFollowingThem) {
  fs::create_directories(path("shots"));
  for (const char* name : {"kept", "kept-end"}) std::ofstream(path(name)) << "precious";
  fs::create_symlink(path("kept"), path("shots/a.png"));
  fs::create_symlink(path("kept-end"), path("shots/end.png"));
  // This link points to nothing: a write that followed it would create "nowhere", which is checked
  // below.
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
    // symlink_status looks at the entry itself. A plain status would follow a link left in place
    // and take its target for the new file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path("shots") + "/" + name))) << name;
  }
  // Nothing has drawn since the run ended, so the shared screen is still the one end.png was made
  // from.
  EXPECT_EQ(decodePng(path("shots/end.png")), renderScreen(screenView()));
  // Two shots and end.png make three entries; a fourth would be a leftover of the writing.
  EXPECT_EQ(std::distance(fs::directory_iterator(path("shots")), {}), 3) << "a file was left";
}

TEST_F(HeadlessTest, UsageErrorsGiveStatusTwo) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // The key file has to be a plain file or a pipe, and its kind is judged before it is read:
  // /dev/zero has no end, so reading it would not finish. The script cases name a shot directory
  // so that the check after the loop can tell whether a refused run made it.
  const std::vector<Case> cases{
      {{}, "exactly one of --keys and --keys-file"},
      {{"--keys", "q", "--keys-file", "f"}, "exactly one of --keys and --keys-file"},
      {{"--keys", "q", "--keys", "q"}, "--keys is given twice"},
      {{"--keys", "q", "--fast"}, "unknown option '--fast'"},
      {{"--keys", "q", "--shots"}, "--shots needs a value"},
      {{"--keys", "ab{Nope}q"}, "character 3: unknown key name {Nope}"},
      {{"--keys", "{shot ../up}q", "--shots", path("s")}, "character 1: shot name"},
      {{"--keys", "{idle 1000001}q", "--shots", path("s")}, "more than 1000000 polls"},
      {{"--keys", "{shot end}q", "--shots", path("s")}, "kept for the last screen, end.png"},
      {{"--keys", "q", "--shots", ""}, "--shots: the directory name is empty"},
      {{"--keys", "q", "--pictures", ""}, "--pictures: the directory name is empty"},
      {{"--keys-file", ""}, "--keys-file: the file name is empty"},
      {{"--keys-file", directory.string(), "--shots", path("s")},
       "is a directory; give a plain file or a pipe"},
      {{"--keys-file", "/dev/zero", "--shots", path("s")},
       "/dev/zero is neither a plain file nor a pipe"},
  };
  for (const Case& test : cases) {
    const RunResult result = run(test.arguments, pollUntilQuit);
    EXPECT_EQ(result.status, 2) << test.message;
    EXPECT_NE(result.err.find(test.message), std::string::npos) << result.err;
  }
  EXPECT_FALSE(fs::exists(path("s")));
}

// What the user typed is quoted with its control bytes shown, never sent to
// the terminal as they are: a script's "{ESC ]0;...BEL}" would set its title.
TEST_F(HeadlessTest, MessagesQuoteInputWithControlBytesEscaped) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // A hex escape in a C++ literal swallows all hex digits that follow, so a character such as "s",
  // "}" or "[" has to come right after each one here.
  const std::vector<Case> cases{
      {{"--keys", "{\x1b]0;PWNED\x07}"}, "unknown key name {\\x1b]0;PWNED\\x07}"},
      {{"--keys", "{shot a\x1b[2J}"}, "shot name \"a\\x1b[2J\""},
      {{"--keys", "{idle 1\x9b}"}, "{idle 1\\x9b}"},
      {{"--keys", "q", "--fast\x1b[31m"}, "unknown option '--fast\\x1b[31m'"},
      {{"--keys-file", path("no\x1b]52;c;eA==\x07such")},
       "no\\x1b]52;c;eA==\\x07such: No such file"},
      {{"--keys", "q", "--pictures", path("gone\r\x7f")}, "gone\\x0d\\x7f"},
  };
  for (const Case& test : cases) {
    const RunResult result = run(test.arguments, pollUntilQuit);
    EXPECT_NE(result.err.find(test.message), std::string::npos) << result.err;
    for (const char byte : result.err) {
      // Through unsigned char, so that bytes of UTF-8 text compare as 128 and up instead of as
      // negative numbers.
      const auto code = static_cast<unsigned char>(byte);
      EXPECT_TRUE(byte == '\n' || (code >= 32 && code != 127)) << test.message;
    }
  }
}

TEST_F(HeadlessTest, ScriptUsedUpEndsWithStatusThree) {
  // Five polls are served, a, b and three empty ones; the sixth ends the run, and the screen of
  // that moment is saved.
  const RunResult result = run({"--keys", "ab{idle 3}", "--shots", path("s")}, pollUntilQuit);
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.err, "key script ended\n");
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(fs::exists(path("s/end.png")));
}

TEST_F(HeadlessTest, RunsInThePictureDirectoryWithPathsFromTheStart) {
  fs::create_directories(path("pictures"));
  std::ofstream(path("keys.txt")) << "{shot first}\nq\n";
  const fs::path start = fs::current_path();
  // Relative names are meant from the directory the run starts in, so the start is moved here. The
  // run itself then works in pictures, yet the shots must appear beside it, not in it.
  fs::current_path(directory);
  const RunResult result =
      run({"--keys-file", "keys.txt", "--shots", "shots", "--pictures", "pictures"}, pollUntilQuit);
  // Restored before the assertions, so that a failing one cannot leave the process in a directory
  // about to be removed.
  fs::current_path(start);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(fs::canonical(workingDirectorySeen), fs::canonical(path("pictures")));
  EXPECT_TRUE(fs::exists(path("shots/first.png")));
  EXPECT_TRUE(fs::exists(path("shots/end.png")));
  EXPECT_EQ(fs::current_path(), start);
}

TEST_F(HeadlessTest, UnusableFilesAndDirectoriesGiveStatusOne) {
  std::ofstream(path("file")) << "not a directory";
  fs::create_directories(path("shots/end.png"));  // end.png cannot be written
  fs::create_directories(path("shots/mid.png"));
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // A key file that is missing gives status 1, whereas one of the wrong kind, such as a directory,
  // is a usage error with status 2. "file" is a plain file, so it can serve neither as the shot
  // directory nor as the parent of one.
  const std::vector<Case> cases{
      {{"--keys-file", path("missing.txt")}, "cannot read the key script"},
      {{"--keys", "q", "--shots", path("file/shots")}, "cannot use the shot directory"},
      {{"--keys", "q", "--shots", path("file")}, "cannot use the shot directory"},
      {{"--keys", "q", "--pictures", path("missing")}, "cannot enter the picture directory"},
      {{"--keys", "q", "--shots", path("new"), "--pictures", path("missing")},
       "cannot enter the picture directory"},
      {{"--keys", "{shot mid}q", "--shots", path("shots")}, "mid.png"},
      {{"--keys", "q", "--shots", path("shots")}, "end.png"},
  };
  for (const Case& test : cases) {
    const RunResult result = run(test.arguments, pollUntilQuit);
    EXPECT_EQ(result.status, 1) << test.message;
    EXPECT_NE(result.err.find(test.message), std::string::npos) << result.err;
  }
  // The case naming "new" fails on its picture directory, and that must come before anything is
  // created.
  EXPECT_FALSE(fs::exists(path("new"))) << "created before the options were checked";
}

TEST_F(HeadlessTest, HelpPrintsTheUsage) {
  // Help is given even though no key option is there, and the usage goes to standard output,
  // leaving standard error empty.
  const RunResult result = run({"--shots", path("s"), "--help"}, pollUntilQuit);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.rfind("usage: dalmoret --headless", 0), 0u) << result.out;
  EXPECT_NE(result.out.find("{idle N}"), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(fs::exists(path("s")));
}

ProgramOutcome runOutOfMemory(Host&) { throw std::bad_alloc(); }

TEST_F(HeadlessTest, RunningOutOfMemoryEndsWithStatusOne) {
  const RunResult result = run({"--keys", ""}, runOutOfMemory);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "dalmoret: out of memory\n");
}

// A script from a pipe is read as the program goes: a long one runs to its
// end, and a fault is found where it stands, after the keys before it.
TEST_F(HeadlessTest, ScriptsFromPipesAreReadAsTheyGo) {
  struct Case {
    std::string script;
    int status;
    std::string err;
  };
  // 8 << 20 is 8388608 characters, so the brace after that many x is character 8388609. The line
  // breaks of the first case are no keys and take no polls, while each x of the last is polled. A
  // bad script from a pipe shows up only once the program runs, so there is a screen to save.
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
    // A pipe holds far less than 8 MiB, so writing before run() would block for good; the writer
    // needs its own thread. The test keeps the read end open until after join(), so a new case
    // must either be read to its end or fit into the pipe, or the join would not return.
    std::thread writer([&] {
      // write may take only a part of the text, so the loop goes on from `done`.
      for (std::size_t done = 0; done < test.script.size();) {
        const ssize_t count = write(ends[1], test.script.data() + done, test.script.size() - done);
        if (count <= 0) break;
        done += static_cast<std::size_t>(count);
      }
      // Closing the write end is what gives the reader its end of file; the unclosed "{Esc" is
      // reported only then.
      close(ends[1]);
    });
    // /dev/fd/N names a descriptor this process already has open, the way a shell passes a process
    // substitution.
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

// Writes `script` into the named pipe `fifo` once a reader holds it open,
// after `delayMs`; gives up after a few seconds without a reader.
std::thread lateWriter(const std::string& fifo, std::string script, int delayMs) {
  // The thread outlives this call, so it holds its own copies of the name and the text instead of
  // references to the parameters.
  return std::thread([fifo, script = std::move(script), delayMs] {
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    for (int attempt = 0; attempt < 500; ++attempt) {
      // With O_NONBLOCK, opening a named pipe for writing fails at once while nobody reads it,
      // instead of waiting. That allows the bounded retry, 500 tries 10 ms apart or about 5
      // seconds; a blocking open would hang the thread, and the test's join, if the run never
      // opened the pipe.
      const int descriptor = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (descriptor >= 0) {
        EXPECT_EQ(write(descriptor, script.data(), script.size()),
                  static_cast<ssize_t>(script.size()));
        close(descriptor);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
}

// A named pipe whose writer comes later is waited for, however late it is:
// the program runs on the keys it writes.
TEST_F(HeadlessTest, NamedPipeWaitsForItsWriter) {
  ASSERT_EQ(mkfifo(path("keys").c_str(), 0600), 0);
  // The 300 ms give the run time to open the pipe first and find no writer there.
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
    // After fork the child calls only signal, execl and _exit, since the test process may have
    // other threads whose locks the copy would inherit.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Default actions for the signals, as a shell leaves them.
      signal(signalNumber, SIG_DFL);
      execl(DALMORET_BINARY, DALMORET_BINARY, "--headless", "--keys-file", fifo.c_str(),
            static_cast<char*>(nullptr));
      // Reached only if execl fails. _exit skips the exit handlers and stream buffers copied from
      // the test process; 127 is the shell's status for a command not found.
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    // With WNOHANG, 0 means that the child is still running, so it is waiting for a writer and has
    // not failed early.
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "it did not wait for the writer";
    kill(child, signalNumber);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The signal itself must have ended the child. A handler that exited with a status of its own
    // would leave WIFSIGNALED false.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
  }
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
  // The same fault ends differently by source: {Nope} from the pipe is met after the program has
  // started, so its screen is saved, while on the command line it is refused before the start and
  // there is none.
  const std::vector<Case> cases{
      {{"--keys", "abq"}, "", 0, true},
      {{"--keys", "ab{idle 3}"}, "", 3, true},
      {{"--keys-file", path("keys")}, "ab{Nope}q", 2, true},
      {{"--keys", "a{shot taken}q"}, "", 1, true},
      {{"--keys", "a{Nope}q"}, "", 2, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.arguments.back() + test.pipedScript);
    // Without this, the end.png of the case before would pass for the new one.
    fs::remove(path("s/end.png"));
    std::vector<std::string> arguments = test.arguments;
    arguments.insert(arguments.end(), {"--shots", path("s")});
    std::thread writer;
    // Started before run(), which does not go on until the pipe has a writer.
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

TEST_F(HeadlessTest, EndPrintsTheTextScreenAsATerminalKeepsIt) {
  const RunResult result = run({"--keys", "", "--shots", path("s")}, endOnClosingScreen);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Diseño terminado\n\n  Adios\n");
  EXPECT_EQ(result.err, "");
  // 80 columns of 8 pixels make 640, and 25 rows of 8 make 200.
  const RgbImage end = decodePng(path("s/end.png"));
  EXPECT_EQ(end.widthPx, 640);
  EXPECT_EQ(end.heightPx, 200);
}

TEST_F(HeadlessTest, ProgramStatusAndReportArePassedOn) {
  const RunResult result = run({"--keys", ""}, failWithReport);
  EXPECT_EQ(result.status, 4);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "dalmoret: internal fault\n");
}

// The whole program: when the script ends on an error screen, the report
// names the error, its message or what it means, and the picture file.
TEST_F(HeadlessTest, ReportsNameTheErrorScreenTheRunEndedOn) {
  const fs::path pictures = fs::path(DALMORET_TEST_DATA_DIR) / "pictures";
  struct Case {
    std::string script;
    std::string replaced;  // trans.cga, prima.cga or secu1.cga; "" for none
    std::string by;        // a fixture of tests/data/pictures; "" to remove it
    std::string err;
  };
  // Errors 53 and 11 are reported with the message on the screen in quotes, errors 5 and 6 with an
  // explanation in brackets. The file is named where a picture caused the error, so not for the
  // division.
  const std::vector<Case> cases{
      {"k", "trans.cga", "",
       "key script ended on the error screen of run-time error 53 \"Archivo no encontrado\" in "
       "trans.cga\n"},
      {"k", "prima.cga", "palette_300.cga",
       "key script ended on the error screen of run-time error 5 (illegal function call: an "
       "argument outside what an operation takes) in prima.cga\n"},
      {"k220{Enter}", "secu1.cga", "beyond_single_range.cga",
       "key script ended on the error screen of run-time error 6 (overflow: a number beyond the "
       "single range, 0/0 or an invalid operation) in secu1.cga\n"},
      {"k0{Enter}12{Enter}1{Enter}", "", "",
       "key script ended on the error screen of run-time error 11 \"Detectada división por 0\"\n"},
      {"k0{Enter}12{Enter}1{Enter}k", "", "", "key script ended\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.script + " " + test.replaced);
    fs::remove_all(path("pictures"));
    fs::copy(testing::fixturePictureDir(), path("pictures"));
    // Removing the picture is the whole change when `by` is empty, and otherwise makes room for
    // copy_file, which refuses an existing target.
    if (!test.replaced.empty()) fs::remove(path("pictures/" + test.replaced));
    if (!test.by.empty()) fs::copy_file(pictures / test.by, path("pictures/" + test.replaced));
    const RunResult result =
        run({"--keys", test.script, "--pictures", path("pictures")}, runProgramOnHost);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, test.err);
  }
}

// A picture file that is not one ends the program as a failure, with the
// message and the file's name on standard error, the screen showing it.
TEST_F(HeadlessTest, NotAPictureEndsWithStatusOne) {
  fs::copy(testing::fixturePictureDir(), path("pictures"));
  fs::copy_file(fs::path(DALMORET_TEST_DATA_DIR) / "pictures" / "marker_2.cga",
                path("pictures/prima.cga"), fs::copy_options::overwrite_existing);
  const RunResult result =
      run({"--keys", "k", "--pictures", path("pictures"), "--shots", path("s")}, runProgramOnHost);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "dalmoret: No es CGA: prima.cga\n");
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(fs::exists(path("s/end.png")));
}

// Text over lines, a box, a circle and a fill, in palette 0 on blue so that
// every colour number shows differently.
ProgramOutcome drawScene(Host&) {
  setScreenMode(1);
  setBackground(1);
  setPalette(0);
  drawLine({0, 0}, {319, 199}, 1);
  drawLine({0, 199}, {319, 0}, 2);
  setCursor(2, 3);
  printText(fromUtf8("Dalmoret ñ 12"));
  drawBox({20, 40}, {120, 150}, 2);
  drawCircle({230, 110}, 50, 3);
  // The circle has to be drawn first: the fill starts at its centre and is held in by its outline.
  floodFill({230, 110}, 3);
  drawLine({60, 60}, {100, 60}, 1);
  setCursor(24, 2);
  printText("Fin ");
  // The scene needs this loop: {shot scene} is taken by a poll here, with the graphics on screen.
  // The q then lets the program go on to the text screen, which becomes end.png.
  while (pollKey() != "q") {
  }
  setScreenMode(0);
  setTextWidth(80);
  printLine(fromUtf8("Cálculo: 1,5 A ─ φ 0.35 ■"));
  setCursor(25, 75);
  printText("fin.");
  return {0, "", screenView()};
}

TEST_F(HeadlessTest, SceneShotsMatchGoldens) {
  const RunResult result = run({"--keys", "{shot scene}q", "--shots", path("s")}, drawScene);
  ASSERT_EQ(result.status, 0) << result.err;
  expectPngMatchesGolden(path("s/scene.png"), "scene");
  expectPngMatchesGolden(path("s/end.png"), "text_screen");
  // Both are written with two bits a pixel, as palette images: the bit depth
  // and colour type of the header, at bytes 24 and 25 of the file.
  for (const char* shot : {"s/scene.png", "s/end.png"}) {
    // Binary mode, as the header is raw bytes: an 8-byte signature, 4 of chunk length, 4 of chunk
    // type, then width and height of 4 each put the bit depth at 24 and the colour type at 25.
    std::ifstream file(path(shot), std::ios::binary);
    std::string header(26, '\0');
    file.read(header.data(), 26);
    EXPECT_EQ(header.substr(24, 2), std::string("\x02\x03")) << shot;
  }
}

TEST(PngFile, ReadsBackWhatItWrites) {
  // Three by two with six different pixels, so swapped sides, rows or colour channels would all
  // show.
  RgbImage image{3, 2, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}};
  const std::string file =
      (fs::temp_directory_path() / ("dalmoret-png-" + std::to_string(getpid()) + ".png")).string();
  writeRgbPng(image, file);
  EXPECT_EQ(readRgbPng(file), image);
  // A file that is no PNG and a file that is gone both have to raise PngError.
  std::ofstream(file, std::ios::trunc) << "not a png";
  EXPECT_THROW(readRgbPng(file), PngError);
  fs::remove(file);
  EXPECT_THROW(readRgbPng(file), PngError);
}

TEST(GoldenPng, MismatchNamesTheFirstPixelAndWritesTheActual) {
  // This test needs mismatches to be reported, so it is left out while the goldens are being
  // updated.
  if (std::getenv("DALMORET_UPDATE_GOLDEN") != nullptr) GTEST_SKIP() << "updating goldens";
  // The picture is written next to the real goldens, so the process id keeps the name apart from
  // those of other runs.
  const std::string name = "self-check-" + std::to_string(getpid());
  RgbImage golden{4, 2, std::vector<Rgb>(8, Rgb{0, 0, 170})};
  writeRgbPng(golden, goldenPath(name));
  RgbImage actual = golden;
  // In a picture 4 wide, index 6 is 1 * 4 + 2, hence x=2 y=1 as the first difference.
  actual.pixels[6] = {255, 255, 255};
  actual.pixels[7] = {255, 255, 255};
  // EXPECT_NONFATAL_FAILURE catches the failure inside it, so the test passes only if the
  // comparison fails with this text.
  EXPECT_NONFATAL_FAILURE(expectImageMatchesGolden(actual, name),
                          "2 pixel(s) differ; first at x=2 y=1: (255,255,255), golden (0,0,170)");
  const std::string written = goldenPath(name + "-actual");
  EXPECT_EQ(readRgbPng(written), actual);
  EXPECT_NONFATAL_FAILURE(
      expectImageMatchesGolden(RgbImage{2, 2, std::vector<Rgb>(4, Rgb{0, 0, 170})}, name),
      "size 2x2, golden 4x2");
  expectImageMatchesGolden(golden, name);  // a match removes the stale actual
  EXPECT_FALSE(fs::exists(written));
  fs::remove(goldenPath(name));
}

// Output that cannot be written is a failure, never a success: on a full
// disk and on a closed standard output, with a message where standard error
// can take one.
TEST(HeadlessProgram, LostOutputEndsWithStatusOne) {
  struct Case {
    std::string arguments;
    std::string redirection;
    std::string message;  // on standard error; empty: none can be written
  };
  // 2>&1 stands first so that standard error keeps the captured output while standard output is
  // then sent elsewhere; the message can thus still be read.
  const std::string full = "2>&1 >/dev/full";
  const std::string closed = "2>&1 >&-";
  const std::string keys = "--headless --keys 'x1234{Enter}12{Enter}3{Enter}xxN'";
  const std::vector<Case> cases{
      {keys, full, "cannot write to standard output: No space left on device\n"},
      {keys, closed, "cannot write to standard output: Bad file descriptor\n"},
      {"--help", full, "cannot write to standard output: No space left on device\n"},
      {"--version", closed, "cannot write to standard output: Bad file descriptor\n"},
      {"--headless --help", full, "cannot write to standard output: No space left on device\n"},
      {"--version", ">/dev/full 2>/dev/full", ""},
  };
  for (const Case& test : cases) {
    const std::string command =
        std::string(DALMORET_BINARY) + " " + test.arguments + " " + test.redirection;
    const support::CommandResult result = support::runCommand(command);
    EXPECT_EQ(result.exitStatus, 1) << command;
    // For the case with both streams on /dev/full the output must be empty, and the status alone
    // tells of the failure.
    EXPECT_EQ(result.output, test.message.empty() ? "" : "dalmoret: " + test.message) << command;
  }
}

TEST(HeadlessProgram, CommandLineReachesTheHeadlessHost) {
  // Shows that the binary hands what follows --headless to the same checks that run() reaches
  // directly.
  const std::string command = std::string(DALMORET_BINARY) + " --headless --keys '{Bad}' 2>&1";
  const support::CommandResult result = support::runCommand(command);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.output.find("character 1: unknown key name {Bad}"), std::string::npos)
      << result.output;
}

}  // namespace
}  // namespace dalmoret
