// SPDX-License-Identifier: MIT
// Runs of the headless mode as a user starts them: its options, its exit
// statuses and what it reports on its streams.

#include <fstream>
#include <new>

#include "hosts/headless/headless_fixture.hpp"
#include "hosts/headless/png_file.hpp"
#include "program/program.hpp"
#include "support/golden_png.hpp"
#include "support/program_harness.hpp"
#include "support/run_command.hpp"

namespace dalmoret::headless_test {
namespace {

TEST_F(HeadlessTest, UsageErrorsGiveStatusTwo) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // Positions in the messages count characters from 1: in "ab{Nope}q" the brace is the third,
  // hence "character 3". The idle count 1000001 is one past the largest accepted. Several cases
  // name the shot directory "s" so that the check after the loop can tell that a refused run did
  // not create it.
  const std::vector<Case> cases{
      {{}, "exactly one of --keys and --keys-file"},
      {{"--keys", "q", "--keys-file", "f"}, "exactly one of --keys and --keys-file"},
      {{"--keys", "q", "--keys", "q"}, "--keys is given twice"},
      {{"--keys", "q", "--fast"}, "unknown option '--fast'"},
      {{"--keys", "q", "--shots"}, "--shots needs a directory"},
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
  // The doubled backslashes expect visible text: the single byte 0x1b must come out as the four
  // characters \x1b. The byte 0x9b is 155, which the loop over the bytes below would let through,
  // so only the match with the expected message checks that it is escaped.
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
      // Where plain char is signed, a byte above 127 is negative and would fail the comparison
      // with 32, so it is converted first. The newline is the one control byte the output may
      // hold.
      const auto code = static_cast<unsigned char>(byte);
      EXPECT_TRUE(byte == '\n' || (code >= 32 && code != 127)) << test.message;
    }
  }
}

TEST_F(HeadlessTest, ScriptUsedUpEndsWithStatusThree) {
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
  // The relative names in the arguments must resolve from here, although the run itself moves into
  // "pictures". Were they resolved after that move, the script would not be found and the shots
  // would land in "pictures/shots".
  fs::current_path(directory);
  const RunResult result =
      run({"--keys-file", "keys.txt", "--shots", "shots", "--pictures", "pictures"}, pollUntilQuit);
  // Goes back before the checks, so that the fixture does not remove the directory the process is
  // standing in.
  fs::current_path(start);
  EXPECT_EQ(result.status, 0) << result.err;
  // Both sides are made canonical because the temporary directory may be reached through a
  // symbolic link, which the working directory reports resolved.
  EXPECT_EQ(fs::canonical(workingDirectorySeen), fs::canonical(path("pictures")));
  EXPECT_TRUE(fs::exists(path("shots/first.png")));
  EXPECT_TRUE(fs::exists(path("shots/end.png")));
  EXPECT_EQ(fs::current_path(), start);
}

TEST_F(HeadlessTest, UnusableFilesAndDirectoriesGiveStatusOne) {
  std::ofstream(path("file")) << "not a directory";
  // A directory standing where the file should go makes the write fail whatever rights the user
  // running the tests has; removing write permission would not stop root.
  fs::create_directories(path("shots/end.png"));  // end.png cannot be written
  fs::create_directories(path("shots/mid.png"));
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // The shot directory fails in two ways: below a plain file, where it cannot be created, and as a
  // plain file itself. The case with "new" pairs a usable shot directory with a missing picture
  // directory, to show that the failure comes before anything is created.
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
  EXPECT_FALSE(fs::exists(path("new"))) << "created before the options were checked";
}

TEST_F(HeadlessTest, HelpPrintsTheUsage) {
  // No key script is given, which would otherwise be a usage error, so the help request has to win
  // over that check. It also has to win over `--shots`, whose directory must not appear.
  const RunResult result = run({"--shots", path("s"), "--help"}, pollUntilQuit);
  EXPECT_EQ(result.status, 0);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(result.out.rfind("usage: dalmoret --headless", 0), 0u) << result.out;
  EXPECT_NE(result.out.find("{idle N}"), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(fs::exists(path("s")));
}

// Stands in for a program that runs out of memory; the exception leaves the runner, and
// `runHeadless` has to turn it into a status and a message.
ProgramOutcome runOutOfMemory(Host&) { throw std::bad_alloc(); }

TEST_F(HeadlessTest, RunningOutOfMemoryEndsWithStatusOne) {
  const RunResult result = run({"--keys", ""}, runOutOfMemory);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "dalmoret: out of memory\n");
}

TEST_F(HeadlessTest, EndPrintsTheTextScreenAsATerminalKeepsIt) {
  const RunResult result = run({"--keys", "", "--shots", path("s")}, endOnClosingScreen);
  EXPECT_EQ(result.status, 0);
  // The blanks after "terminado" are dropped, while the empty line and the two blanks before
  // "Adios" stay. The ñ comes out as UTF-8 again, and the unused rows below add no lines.
  EXPECT_EQ(result.out, "Diseño terminado\n\n  Adios\n");
  EXPECT_EQ(result.err, "");
  const RgbImage end = decodePng(path("s/end.png"));
  // The closing screen is 80 columns wide, at 8 pixels each: 80 * 8 = 640.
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
  // Errors 53 and 11 are expected with a message in quotes, errors 5 and 6 with an explanation in
  // parentheses. The last two scripts differ by one key: the extra "k" leaves the division error's
  // screen, so the report no longer names an error.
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
    // Each case starts from a fresh copy, or a file removed or replaced for one case would still
    // be so in the next.
    fs::remove_all(path("pictures"));
    fs::copy(testing::fixturePictureDir(), path("pictures"));
    if (!test.replaced.empty()) fs::remove(path("pictures/" + test.replaced));
    // `copy_file` without options fails if the target exists, so this relies on the removal just
    // before.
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
  // Unlike the error screens in the test above, where the run goes on until the script is used up
  // and gives 3, this ending is the program's own and gives 1.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "dalmoret: No es CGA: prima.cga\n");
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(fs::exists(path("s/end.png")));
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
  // The order matters: standard error is first pointed at the captured output, then standard
  // output alone is sent elsewhere. The other way round, both would go to the full device and no
  // message could be read.
  const std::string full = "2>&1 >/dev/full";
  const std::string closed = "2>&1 >&-";
  const std::string keys = "--headless --keys 'x1234{Enter}12{Enter}3{Enter}xxN'";
  // In the last case both streams are full, so the exit status is the only sign of the failure and
  // the captured output must be empty.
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
    EXPECT_EQ(result.output, test.message.empty() ? "" : "dalmoret: " + test.message) << command;
  }
}

TEST(HeadlessProgram, CommandLineReachesTheHeadlessHost) {
  // The single quotes keep the shell from touching the braces, and standard error is merged in
  // because the refusal is written there.
  const std::string command = std::string(DALMORET_BINARY) + " --headless --keys '{Bad}' 2>&1";
  const support::CommandResult result = support::runCommand(command);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.output.find("character 1: unknown key name {Bad}"), std::string::npos)
      << result.output;
}

}  // namespace
}  // namespace dalmoret::headless_test

namespace dalmoret::headless_test {
namespace {

// F2 and F3 in a script do what they do in the window: the sheet of the
// design last shown and a picture of the screen, saved in the user's
// folders, each with a note on standard error. Neither key reaches the
// program: the script ends on the screen it would end on without them.
TEST_F(HeadlessTest, HostKeysSaveTheSheetAndThePicture) {
  fs::create_directories(path("home/Documents"));
  const char* const savedHome = std::getenv("HOME");
  // Copied into a string because the `setenv` below may invalidate the pointer that `getenv`
  // returned.
  const std::string home = savedHome != nullptr ? savedHome : "";
  setenv("HOME", path("home").c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  const std::string keys = "x230{Enter}12{Enter}2{Enter}";
  // The run without host keys is the reference for both the last screen and the closing report.
  const RunResult plain = run({"--keys", keys, "--shots", path("plain"), "--pictures",
                               testing::fixturePictureDir().string()},
                              runProgramOnHost);
  // The first F2 comes before any design has been calculated and must be refused without ending
  // the run. After the calculation come a sheet, a picture and a second sheet, which must not
  // overwrite the first and so gets the suffix "-2".
  const RunResult saved = run({"--keys", "x{F2}" + keys + "{F2}{F3}{F2}", "--shots", path("keys"),
                               "--pictures", testing::fixturePictureDir().string()},
                              runProgramOnHost);
  setenv("HOME", home.c_str(), 1);

  EXPECT_EQ(saved.status, 3);
  const std::string sheet = path("home/Documents/hoja-230V-12V-2A.html");
  const std::string second = path("home/Documents/hoja-230V-12V-2A-2.html");
  const std::string picture = path("home/pantalla-dalmoret.png");
  // The notes must appear in the order of the keys, followed by exactly what the plain run
  // reported.
  EXPECT_EQ(saved.err,
            "dalmoret: cannot save: there is no design to save yet; finish a "
            "calculation\ndalmoret: sheet saved as " +
                sheet + "\ndalmoret: picture saved as " + picture + "\ndalmoret: sheet saved as " +
                second + "\n" + plain.err);
  // The sheet that the binary prints for the same three numbers, 230, 12 and 2, is the reference,
  // so the saved file must match it byte for byte.
  const support::CommandResult expected =
      support::runCommand(std::string(DALMORET_BINARY) + " --sheet-html 230 12 2");
  std::ifstream file(sheet, std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(file), {}};
  EXPECT_EQ(written, expected.output);
  EXPECT_EQ(fs::file_size(second), written.size());
  // Compares decoded pixels, since two files may hold the same picture in different bytes. An
  // unreadable file gives an empty list; two of those would be equal, so the failure is recorded
  // here as well.
  const auto pixelsOf = [](const std::string& png) {
    const Result<RgbImage> image = readRgbPng(png);
    EXPECT_TRUE(image.ok()) << png;
    return image.ok() ? image.value().pixels : std::vector<Rgb>{};
  };
  EXPECT_EQ(pixelsOf(picture), pixelsOf(path("keys/end.png")));
  // The host keys must leave no trace on the screen: both runs end on the same picture.
  EXPECT_EQ(pixelsOf(path("keys/end.png")), pixelsOf(path("plain/end.png")));
}

}  // namespace
}  // namespace dalmoret::headless_test
