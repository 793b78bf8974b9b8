// SPDX-License-Identifier: MIT
// The command line as the program reads it before any host is chosen.

#include "entry/command_line.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace dalmoret {
namespace {

// Checks how an argument list turns into a mode and that mode's record of options. The tests split
// a literal line into arguments with words(), pass them to readCommandLine and compare what comes
// back. A bad line can fail in two places: the Result itself is a refusal, or the Result is ok and
// the mode's own record carries a refusal text. Records of the window, terminal and headless hosts
// are also written out by hostOptionWords and, in one test, read back by readHostOptionWords.
// Splitting is at blanks without quoting, so arguments that hold blanks or are empty have to be
// given as a list.
std::vector<std::string> words(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> result;
  // Extraction skips runs of blanks, so an empty line gives an empty list, which stands for a
  // program started without arguments.
  for (std::string word; stream >> word;) result.push_back(word);
  return result;
}

// A host's record as the words it crosses to its module in, joined by blanks.
std::string hostWords(const CommandLine& line, RunMode host) {
  // The joined text serves for comparison alone: a word that itself holds a blank would look like
  // two words here, so the tests that read a record back pass on the list instead.
  std::string text;
  for (const std::string& word : hostOptionWords(line, host)) {
    // The blank goes before each word but the first, so the text can be compared exactly, with
    // none at either end.
    text += (text.empty() ? "" : " ") + word;
  }
  return text;
}

// One accepted line and what must come of it. The words are compared as one exact text, so their
// order and spelling count, and so do defaults: an empty line still gives --scaling=sharp.
struct Accepted {
  const char* arguments;
  RunMode mode;
  const char* words;  // the host's record as hostOptionWords writes it
};

// The written record has its own order and spelling, whatever was typed: "--terminal --pictures p
// --graphics blocks" comes back as "--graphics=blocks --pictures p", the choice joined by an
// equals sign and the directory as a word of its own. --pictures alone leaves the mode to the
// machine, while adding --scaling nearest settles it on the window.
TEST(CommandLine, EachHostGetsItsRecord) {
  const Accepted cases[] = {
      {"", RunMode::chosenByMachine, "--scaling=sharp"},
      {"--pictures dir", RunMode::chosenByMachine, "--scaling=sharp --pictures dir"},
      {"--pictures=dir", RunMode::chosenByMachine, "--scaling=sharp --pictures dir"},
      // Options only one host takes choose that host.
      {"--fullscreen", RunMode::window, "--fullscreen --scaling=sharp"},
      {"--scaling nearest --pictures d", RunMode::window, "--scaling=nearest --pictures d"},
      {"--graphics=sixel", RunMode::terminal, "--graphics=sixel"},
      {"--terminal --pictures p --graphics blocks", RunMode::terminal,
       "--graphics=blocks --pictures p"},
      // The mode may stand anywhere; a value is never taken for a mode.
      {"--keys --calc --headless", RunMode::headless, "--keys --calc"},
      {"--headless --shots s --keys-file f", RunMode::headless, "--keys-file f --shots s"},
      {"--headless -h", RunMode::headless, "--help"},
  };
  for (const Accepted& accepted : cases) {
    SCOPED_TRACE(accepted.arguments);
    const Result<CommandLine> line = readCommandLine(words(accepted.arguments));
    // ASSERT rather than EXPECT: on a refusal the test ends here with the refusal's text, before
    // value() is read.
    ASSERT_TRUE(line.ok()) << line.refusal();
    EXPECT_EQ(line.value().mode, accepted.mode);
    // chosenByMachine is not itself a host, so such lines are written out as the window's record.
    // That is why their expected words hold --scaling, which the terminal's records do not show.
    const RunMode host =
        accepted.mode == RunMode::chosenByMachine ? RunMode::window : accepted.mode;
    EXPECT_EQ(hostWords(line.value(), host), accepted.words);
  }
}

// The words a host's record crosses to its module in read back into the
// same record, in the module, refusal and all.
TEST(CommandLine, AHostsRecordCrossesToItsModuleWhole) {
  // The host stands beside each line because the line need not name it: "--pictures d" leaves the
  // mode to the machine, and here it crosses to the terminal.
  const std::pair<const char*, RunMode> cases[] = {
      {"--window", RunMode::window},
      {"--fullscreen --scaling=square --pictures d", RunMode::window},
      {"--pictures=", RunMode::window},
      {"--terminal --graphics=iterm --pictures d", RunMode::terminal},
      {"--pictures d", RunMode::terminal},
      {"--headless --keys {Enter}q --shots s --pictures p", RunMode::headless},
      {"--headless --keys-file f", RunMode::headless},
      {"--headless --keys k --keys-file f", RunMode::headless},
      {"--headless", RunMode::headless},
      {"--headless --shots s --help", RunMode::headless},
  };
  for (const auto& [arguments, host] : cases) {
    SCOPED_TRACE(arguments);
    // The last argument is looked at next, so a case needs at least one word; back() on an empty
    // list is undefined.
    std::vector<std::string> given = words(arguments);
    // An empty value, which words() cannot write.
    if (given.back().ends_with('=')) given.back() += "";
    const Result<CommandLine> line = readCommandLine(given);
    ASSERT_TRUE(line.ok()) << line.refusal();
    const Result<CommandLine> crossed =
        readHostOptionWords(host, hostOptionWords(line.value(), host));
    ASSERT_TRUE(crossed.ok()) << crossed.refusal();
    // Compared with the host and not with the first reading's mode, which may still be
    // chosenByMachine.
    EXPECT_EQ(crossed.value().mode, host);
    // The words of one host crossed, yet all three records are compared, so reading them back must
    // also leave the other two hosts' records as the first reading left them.
    EXPECT_EQ(crossed.value().window, line.value().window);
    EXPECT_EQ(crossed.value().terminal, line.value().terminal);
    EXPECT_EQ(crossed.value().headless, line.value().headless);
  }
  // Arguments that words() cannot split: a key script with blanks, an empty name.
  const Result<CommandLine> line =
      readCommandLine({"--headless", "--keys", "a b", "--keys-file", "", "--shots", ""});
  ASSERT_TRUE(line.ok());
  // The line gives both --keys and --keys-file, and two empty names; the refusal kept is the one
  // about the key file's name. It sits in the headless record, so the line as a whole is still ok.
  EXPECT_EQ(line.value().headless.refusal, "--keys-file: the file name is empty");
  const Result<CommandLine> crossed =
      readHostOptionWords(RunMode::headless, hostOptionWords(line.value(), RunMode::headless));
  ASSERT_TRUE(crossed.ok());
  // Equality here needs "a b" to cross as one word. Joining the words with blanks and splitting
  // them again would break it in two.
  EXPECT_EQ(crossed.value().headless, line.value().headless);
}

TEST(CommandLine, TheBatchGetsItsRecord) {
  // The three values count by their order among themselves, so the mode may stand between them:
  // 220 is the primary voltage, 12 the secondary voltage and 1 the secondary current.
  const Result<CommandLine> plain = readCommandLine(words("--json 220 --calc 12 1"));
  ASSERT_TRUE(plain.ok()) << plain.refusal();
  const CalcOptions& json = plain.value().calc;
  EXPECT_EQ(plain.value().mode, RunMode::calc);
  EXPECT_EQ(json.form, BatchForm::json);
  ASSERT_TRUE(json.design.has_value());
  EXPECT_EQ(json.design->primaryVoltage, 220.0F);
  EXPECT_EQ(json.design->secondaryCurrent, 1.0F);

  const Result<CommandLine> full =
      readCommandLine(words("--calc --csv --decimal-comma --sheet --hz=60 --jobs 3"));
  ASSERT_TRUE(full.ok()) << full.refusal();
  const CalcOptions& csv = full.value().calc;
  EXPECT_EQ(csv.form, BatchForm::csv);
  // With the comma as decimal sign the fields need another separator, hence semicolons; 0,5 would
  // otherwise read as two fields.
  EXPECT_EQ(csv.csvStyle, CsvStyle::semicolonsAndCommas);
  EXPECT_TRUE(csv.sheet.shown);
  EXPECT_EQ(csv.sheet.hz, 60);
  EXPECT_EQ(csv.jobs, 3);
  // No values on the line is not a refusal: the design is just absent, and the refusal stays
  // empty.
  EXPECT_FALSE(csv.design.has_value());
  EXPECT_EQ(csv.refusal, "");

  const Result<CommandLine> page = readCommandLine(words("--sheet-html 230 12 0,5 --hz 60"));
  ASSERT_TRUE(page.ok()) << page.refusal();
  EXPECT_EQ(page.value().mode, RunMode::sheetHtml);
  EXPECT_EQ(page.value().sheetPage.hz, 60);
  // 0,5 is read as 0.5 without --decimal-comma, which concerns the CSV. One half is exact in a
  // single, so plain equality holds.
  EXPECT_EQ(page.value().sheetPage.design.secondaryCurrent, 0.5F);
}

// A well-formed line its mode refuses: the refusal goes in the mode's record,
// for the mode to say in its voice. --help ends the reading where it stands.
TEST(CommandLine, AModeRefusesWhatItsOptionsSayTogether) {
  // The cases with --help show two moments of refusal. A bad value is refused where it stands, so
  // "--jobs 0 --help" keeps its refusal and "--help --jobs 0" has none. A clash between options is
  // judged after the reading, which --help cuts short, so "--json --csv --help" passes.
  const std::pair<const char*, const char*> calc[] = {
      {"--calc --json --csv", "choose one of --json and --csv"},
      {"--calc --hz 60", "--hz is for the winding sheet: add --sheet"},
      {"--calc --decimal-comma 220 12 1", "--decimal-comma is for CSV: add --csv"},
      {"--calc --json --decimal-comma", "--decimal-comma is for CSV: add --csv"},
      {"--calc --jobs 0 --help", "--jobs takes a whole number from 1 to 256, not '0'"},
      {"--calc --help --jobs 0", ""},
      {"--calc --json --csv --help", ""},
      {"--calc 220 12",
       "expected three values (primary voltage, secondary voltage, secondary "
       "current), found 2"},
      {"--calc --csv=locale --decimal-comma", ""},
  };
  for (const auto& [arguments, refusal] : calc) {
    const Result<CommandLine> line = readCommandLine(words(arguments));
    // The line must be ok even where a refusal is expected, since that refusal belongs to the
    // record; an empty expected text means the mode accepts the line.
    ASSERT_TRUE(line.ok()) << arguments << ": " << line.refusal();
    EXPECT_EQ(line.value().calc.refusal, refusal) << arguments;
  }
  const Result<CommandLine> page = readCommandLine(words("--sheet-html 1 2"));
  ASSERT_TRUE(page.ok());
  // Two values where the page needs three; the test asks for some refusal and leaves its wording
  // open.
  EXPECT_NE(page.value().sheetPage.refusal, "");
  const Result<CommandLine> headless = readCommandLine(words("--headless --shots s"));
  ASSERT_TRUE(headless.ok());
  EXPECT_EQ(headless.value().headless.refusal, "give exactly one of --keys and --keys-file");
}

// The values stay text at this stage: "1,5" keeps its comma, "-3" is taken as a value despite its
// dash, and 55 Hz passes here although --calc and --sheet-html take 50 or 60. --secondary may be
// repeated and keeps the typed order, whereas a second --primary is refused.
TEST(CommandLine, TheDesignGetsItsValuesAsTyped) {
  const Result<CommandLine> line = readCommandLine(
      words("--design --primary 230 --dual-primary --hz 55 --secondary 12:2 "
            "--secondary=2x15:1,5:dualRail --flux 1.2 --current-density -3 --insulation margins "
            "--material-group I --class B --ambient 25 --lamination EI-76 --html"));
  ASSERT_TRUE(line.ok()) << line.refusal();
  const DesignOptions& design = line.value().design;
  EXPECT_EQ(line.value().mode, RunMode::design);
  EXPECT_EQ(design.form, DesignForm::html);
  EXPECT_EQ(design.primary, "230");
  EXPECT_TRUE(design.dualPrimary);
  EXPECT_EQ(design.hz, "55");
  EXPECT_EQ(design.secondaries, (std::vector<std::string>{"12:2", "2x15:1,5:dualRail"}));
  EXPECT_EQ(design.flux, "1.2");
  EXPECT_EQ(design.currentDensity, "-3");
  EXPECT_EQ(design.insulation, "margins");
  EXPECT_EQ(design.materialGroup, "I");
  EXPECT_EQ(design.thermalClass, "B");
  EXPECT_EQ(design.ambient, "25");
  EXPECT_EQ(design.lamination, "EI-76");

  // Without --primary: requests on standard input; nothing given is absent.
  const Result<CommandLine> requests = readCommandLine(words("--json --design"));
  ASSERT_TRUE(requests.ok()) << requests.refusal();
  // The same --json sets a DesignForm here and a BatchForm under --calc; the mode decides which
  // record it lands in, even when it comes after the option.
  EXPECT_EQ(requests.value().design.form, DesignForm::json);
  EXPECT_FALSE(requests.value().design.primary.has_value());
  EXPECT_FALSE(requests.value().design.hz.has_value());
  EXPECT_TRUE(requests.value().design.secondaries.empty());
}

// A line that readCommandLine refuses as a whole, so no mode's record comes of it, with the exact
// text of the refusal.
struct Refused {
  const char* arguments;
  const char* refusal;
};

// A near miss such as --jsno or the shortened --full gets a suggestion, while --bogus gets none.
// Where the mode is missing, the suggested line repeats the user's own arguments after the mode.
// "--design --json --html" is refused here as a whole, unlike "--calc --json --csv", whose refusal
// goes into the record. "--design --calc --hz 55" names the clash of modes and not the value 55,
// which --calc would refuse.
TEST(CommandLine, TheWrongArgumentIsNamedWithTheLikelyFix) {
  const Refused cases[] = {
      {"--bogus", "unknown option '--bogus'"},
      {"--jsno", "unknown option '--jsno'; did you mean --json?"},
      {"--full", "unknown option '--full'; did you mean --fullscreen?"},
      {"-x", "unknown option '-x'"},
      {"--json", "--json goes with --calc or --design; did you mean dalmoret --calc --json?"},
      {"--shots s --keys k",
       "--shots goes with --headless; did you mean dalmoret --headless --shots s --keys k?"},
      {"220 12 1", "unexpected argument '220'; did you mean dalmoret --calc 220 12 1?"},
      {"--calc --fullscreen", "--fullscreen is not an option of --calc; it goes with --window"},
      {"--headless --json",
       "--json is not an option of --headless; it goes with --calc or --design"},
      {"--version --json", "--json is not an option of --version; it goes with --calc or --design"},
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
      // A wrong choice is named, given either way.
      {"--scaling round", "--scaling takes sharp, nearest or square, not 'round'"},
      {"--calc --sheet --hz 70 1 2 3", "--hz takes 50 or 60, not '70'"},
      {"--sheet-html --hz=70 1 2 3", "--hz takes 50 or 60, not '70'"},
      {"--calc --sheet --hz --json", "--hz needs one of 50 or 60: --hz=50"},
      {"--design --hz", "--hz needs one of 50 or 60: --hz=50"},
      {"--design --primary", "--primary needs a mains voltage"},
      {"--design --primary 1 --primary 2", "--primary is given twice"},
      {"--design --json --html", "choose one of --json and --html"},
      {"--design --primary 230 12:1", "--design takes no argument '12:1'"},
      {"--design --calc --hz 55", "choose one of --design and --calc"},
      {"--design --all", "--all is not an option of --design; it goes with --calc"},
      {"--primary 230",
       "--primary goes with --design; did you mean dalmoret --design --primary 230?"},
      // What the user typed is shown, never sent to the terminal as it is.
      {"--\x1b[2J", "unknown option '--\\x1b[2J'"},
  };
  for (const Refused& refused : cases) {
    const Result<CommandLine> line = readCommandLine(words(refused.arguments));
    // An accepted line ends the test, because refusal() is read next; a wrong wording is only
    // noted, and the remaining cases still run.
    ASSERT_FALSE(line.ok()) << refused.arguments;
    EXPECT_EQ(line.refusal(), refused.refusal) << refused.arguments;
  }
}

}  // namespace
}  // namespace dalmoret
