// SPDX-License-Identifier: MIT
#include "program/program.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "screen/screen.hpp"
#include "support/golden_png.hpp"
#include "support/program_harness.hpp"
#include "support/run_command.hpp"

namespace dalmoret {
namespace {

namespace fs = std::filesystem;
using testing::rowText;
using testing::rowWith;
using testing::ScriptedHost;

const Text kBlankRow(40, ' ');

// What a probe ({shot NAME}) saw on the screen.
struct Seen {
  std::vector<Text> rows;  // rows 1 to 25 as read back from the pixels
  ResultLines resultLines;
  DesignValues design;
};

// Runs the whole program in process on the fixture pictures (unless the test
// arranged its own directory). Probes named "golden:NAME" are compared with
// tests/data/golden/program/NAME.png; every probe is recorded by name (the
// last one of a name wins, so give repeated probes different names).
class ProgramRun {
 public:
  explicit ProgramRun(const std::string& script) : host(script) {
    host.onShot = [this](const ScreenView& view, const std::string& name) {
      const std::string goldenPrefix = "golden:";
      if (name.rfind(goldenPrefix, 0) == 0) {
        expectViewMatchesGolden(view, "program/" + name.substr(goldenPrefix.size()));
      }
      Seen seen;
      for (int row = 1; row <= 25; ++row) seen.rows.push_back(rowText(row));
      seen.resultLines = programState().resultLines;
      seen.design = programState().design;
      probes[name] = seen;
      if (const auto action = actions.find(name); action != actions.end()) action->second();
    };
  }

  // Runs until the program ends (true) or the script is used up (false).
  bool run() {
    try {
      outcome = runProgramOnHost(host);
      return true;
    } catch (const testing::ScriptUsedUp&) {
      installHost(nullptr);
      return false;
    }
  }

  const Seen& probe(const std::string& name) const {
    const auto found = probes.find(name);
    if (found == probes.end()) throw std::out_of_range("probe never reached: " + name);
    return found->second;
  }

  ScriptedHost host;
  ProgramOutcome outcome{-1, "not ended", {}};
  std::map<std::string, Seen> probes;
  // Run when the probe of that name is reached, e.g. to change the pictures.
  std::map<std::string, std::function<void()>> actions;
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { pictures.copyPictures(testing::fixturePictureDir()); }
  testing::PictureDirectory pictures;
};

// One pass for 220 V / 12 V / 1 A, with a probe on every screen.
const char* const kPassScript =
    "{shot golden:title}k"
    "22{shot golden:primary-entry}0{Enter}"
    "{shot golden:secondary-entry}12{Enter}1{Enter}"
    "{shot golden:initial-data}k"
    "{shot golden:calculated-data}k"
    "{shot golden:repeat-question}Y{Enter}{Esc}{F1}{Up}{Backspace}5{shot golden:repeat-question}"
    "n";

TEST_F(ProgramTest, OnePassShowsEveryScreenAndEndsOnTheClosingScreen) {
  ProgramRun run(kPassScript);
  ASSERT_TRUE(run.run());
  EXPECT_EQ(run.outcome.status, 0);
  EXPECT_EQ(run.outcome.report, "");
  EXPECT_TRUE(run.host.steps.empty());

  const Seen& title = run.probe("golden:title");
  EXPECT_EQ(title.rows[0], rowWith("    Dalmoret V1.0", 1));
  EXPECT_EQ(title.rows[23], rowWith("Diseño de transformadores monofásicos", 1));

  const Seen& primary = run.probe("golden:primary-entry");
  EXPECT_EQ(primary.rows[20].substr(2, 21), fromUtf8("Tension primario:22■ "));

  const Seen& secondary = run.probe("golden:secondary-entry");
  EXPECT_EQ(secondary.rows[20], rowWith("  Tension Secundario:■", 1));
  EXPECT_EQ(secondary.rows[21], kBlankRow);
  EXPECT_EQ(secondary.design.primaryVoltage, 220);

  const Seen& initial = run.probe("golden:initial-data");
  EXPECT_EQ(initial.rows[23].substr(13, 15), "DATOS INICIALES");
  const ResultLines expectedInitial{"Tension Primario       220 V",
                                    "Tension Secundario     12 V",
                                    "Corriente Secundario   1 A",
                                    "Potencia               12 VA",
                                    "",
                                    "",
                                    "",
                                    ""};
  EXPECT_EQ(initial.resultLines, expectedInitial);
  // The number column, right of the divider, as shown.
  EXPECT_EQ(initial.rows[8].substr(28, 6), " 220 V");
  EXPECT_EQ(initial.rows[14].substr(28, 6), " 12 VA");
  for (int row : {17, 19, 21})
    EXPECT_EQ(initial.rows[static_cast<std::size_t>(row - 1)], kBlankRow);

  const Seen& calculated = run.probe("golden:calculated-data");
  EXPECT_EQ(calculated.rows[23].substr(12, 16), "DATOS CALCULADOS");
  const ResultLines expectedCalculated{"Laminacion Nro        75",
                                       "Peso en Kgs           .3",
                                       "Carrete Nro           77",
                                       "Espiras primario      2750",
                                       fromUtf8("Alambre Primario φ    .18"),
                                       "Espiras Secundario    150",
                                       fromUtf8("Alambre Secundario φ  .5661"),
                                       ""};
  EXPECT_EQ(calculated.resultLines, expectedCalculated);
  EXPECT_EQ(calculated.design.secondaryWireDiameter, 0.5661f);
  EXPECT_EQ(calculated.rows[17].substr(28, 5), ".5661");
  EXPECT_EQ(calculated.rows[19], kBlankRow);

  const Seen& repeat = run.probe("golden:repeat-question");
  EXPECT_EQ(repeat.rows[20], rowWith("Desea otro calculo (S/N)", 9));

  // The closing screen: two lines on the 80-column text screen.
  EXPECT_EQ(screenState().mode, 0);
  EXPECT_EQ(screenState().columns, 80);
  EXPECT_EQ(testing::textScreenRow(1, 80), "Gracias por usar este programa" + Text(50, ' '));
  EXPECT_EQ(testing::textScreenRow(2, 80), "Zentrovy Soft" + Text(67, ' '));
  EXPECT_EQ(testing::textScreenRow(3, 80), Text(80, ' '));
  EXPECT_EQ(screenState().cursorRow, 3);
}

TEST_F(ProgramTest, TheTitleScreenWritesBothCreditColumnsOverThePicture) {
  ProgramRun run("{shot title}");
  EXPECT_FALSE(run.run());
  const Seen& title = run.probe("title");
  Text firstColumn;
  Text secondColumn;
  for (int row = 5; row <= 22; ++row) {
    firstColumn += title.rows[static_cast<std::size_t>(row - 1)][1];
    secondColumn += title.rows[static_cast<std::size_t>(row - 1)][38];
  }
  // One row past each text gets only the line break; the picture's line
  // through row 8 is erased by the blanks of the credits in their cells.
  EXPECT_EQ(firstColumn, "Por ZORVA QUIMBEL ");
  EXPECT_EQ(secondColumn, "PC NIRVE QUIMBEL  ");
  EXPECT_EQ(title.rows[7][0], testing::kUnreadableCell) << "the fixture's line crosses row 8";
}

TEST_F(ProgramTest, TheErrorTrapKeepsValuesWhereTheAnswerSResetsThem) {
  // 0 V fails in the calculation. The trap's restart keeps the primary power
  // of 24 VA, so 220/499/1 (499 VA, beyond the power table) then completes;
  // after "S" the same input finds a primary power of 0 and fails.
  ProgramRun run(
      "k0{Enter}12{Enter}2{Enter}{shot golden:error-11}k"
      "k220{Enter}499{Enter}1{Enter}k{shot after-trap}k{shot repeat}s"
      "k{shot entry-after-s}220{Enter}499{Enter}1{Enter}{shot error-after-s}k"
      "k");
  EXPECT_FALSE(run.run());
  EXPECT_TRUE(run.host.steps.empty());
  EXPECT_EQ(run.host.beeps, 2);

  const Seen& firstError = run.probe("golden:error-11");
  EXPECT_EQ(firstError.rows[10], rowWith("Error", 18));
  EXPECT_EQ(firstError.rows[12], rowWith("Detectada división por 0", 9));

  const Seen& afterTrap = run.probe("after-trap");
  EXPECT_EQ(afterTrap.resultLines[5], "Espiras Secundario    4157.578");
  EXPECT_EQ(afterTrap.rows[15].substr(28, 7), "4157.57");

  const Seen& entryAfterS = run.probe("entry-after-s");
  EXPECT_EQ(entryAfterS.resultLines, ResultLines{});
  EXPECT_EQ(entryAfterS.design.primaryPower, 0);
  EXPECT_EQ(entryAfterS.design.coreSection, 0);

  const Seen& errorAfterS = run.probe("error-after-s");
  EXPECT_EQ(errorAfterS.rows[12], rowWith("Detectada división por 0", 9));
}

TEST_F(ProgramTest, AFreshStartAndARestartThroughSShowTheSameTitleScreen) {
  ProgramRun run("{shot fresh}k220{Enter}12{Enter}1{Enter}kk{shot repeat}S{shot again}");
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.probe("again").rows, run.probe("fresh").rows);
}

TEST_F(ProgramTest, InitialDataScreenShowsEntriesATrapRestartLeftBehind) {
  // The repeat question fails on its picture; the restart keeps the lines of
  // the calculated-data screen just shown, and the next initial-data screen
  // prints entries 4 to 6 of them.
  ProgramRun run(
      "k220{Enter}12{Enter}1{Enter}k{shot calculated}k{shot error}k"
      "k220{Enter}24{Enter}2{Enter}{shot initial}k");
  run.actions["calculated"] = [&] { fs::remove(pictures.path() / "trans.cga"); };
  run.actions["error"] = [&] { pictures.copyPictures(testing::fixturePictureDir()); };
  EXPECT_FALSE(run.run());
  EXPECT_EQ(run.probe("error").rows[12], rowWith("Archivo no encontrado", 10));
  const Seen& initial = run.probe("initial");
  EXPECT_EQ(initial.rows[16], rowWith("Alambre Primario φ    .18", 7));
  EXPECT_EQ(initial.rows[18], rowWith("Espiras Secundario    150", 7));
  EXPECT_EQ(initial.rows[20], rowWith("Alambre Secundario φ  .5661", 7));
  EXPECT_EQ(initial.resultLines[1], "Tension Secundario     24 V");
}

TEST_F(ProgramTest, APowerLineTooLongForItsRowStartsOnTheNextRow) {
  // 9999 V at 9999 A: " 9.998E+07" makes the power line 35 characters, one
  // more than columns 7 to 40 hold, so it is printed from column 1 of row 16.
  ProgramRun run("k220{Enter}9999{Enter}9999{Enter}{shot initial}");
  EXPECT_FALSE(run.run());
  const Seen& initial = run.probe("initial");
  EXPECT_EQ(initial.resultLines[3], "Potencia               9.998E+07 VA");
  // Row 15 keeps only the grid's vertical lines (columns 3, 28 and 37).
  EXPECT_EQ(initial.rows[14].substr(3, 24), Text(24, ' '));
  EXPECT_EQ(initial.rows[14].substr(28, 8), Text(8, ' '));
  // The line at y = 124 crosses row 16 from column 3 on; columns 1, 2 and 38
  // to 40 still read.
  EXPECT_EQ(initial.rows[15].substr(0, 2), "Po");
  EXPECT_EQ(initial.rows[15].substr(37, 3), "   ");
  EXPECT_EQ(initial.rows[16], kBlankRow);
}

TEST_F(ProgramTest, AMissingPictureFailsEveryPassUntilItIsBack) {
  fs::remove(pictures.path() / "prima.cga");
  ProgramRun run(
      "k{shot first}kk{shot second}k"
      "k{shot entry}220{Enter}12{Enter}1{Enter}kk{shot repeat}n");
  run.actions["second"] = [&] { pictures.copyPictures(testing::fixturePictureDir()); };
  ASSERT_TRUE(run.run());
  EXPECT_EQ(run.outcome.status, 0);
  for (const char* probe : {"first", "second"}) {
    EXPECT_EQ(run.probe(probe).rows[10], rowWith("Error", 18)) << probe;
    EXPECT_EQ(run.probe(probe).rows[12], rowWith("Archivo no encontrado", 10)) << probe;
  }
  EXPECT_EQ(run.host.beeps, 2);
  EXPECT_EQ(run.probe("entry").rows[20].substr(2, 17), "Tension primario:");
  EXPECT_EQ(run.probe("repeat").rows[20], rowWith("Desea otro calculo (S/N)", 9));
}

TEST_F(ProgramTest, APicturePathThroughAMissingDirectoryShowsErrorSeventySix) {
  fs::remove(pictures.path() / "prima.cga");
  fs::create_symlink("missing-dir/prima.cga", pictures.path() / "prima.cga");
  ProgramRun run("k{shot golden:error-76}k{shot title}");
  EXPECT_FALSE(run.run());
  const Seen& error = run.probe("golden:error-76");
  EXPECT_EQ(error.rows[12], rowWith("Directorio no encontrado", 9));
  EXPECT_EQ(error.rows[14], rowWith("Fallo instalación en drive C", 7));
  // After the key the sequence starts over at the title screen.
  EXPECT_EQ(run.probe("title").rows[4][1], 'P');
}

// A picture file not marked as one ends the program as a failure, wherever
// it is drawn: the screen cleared and "No es CGA" printed on its first row.
TEST_F(ProgramTest, AFileThatIsNotAPictureEndsTheProgramWithItsMessage) {
  const fs::path notAPicture = fs::path(DALMORET_TEST_DATA_DIR) / "pictures" / "marker_0.cga";
  for (const char* file : {"trans.cga", "secu1.cga"}) {
    SCOPED_TRACE(file);
    pictures.copyPictures(testing::fixturePictureDir());
    fs::copy_file(notAPicture, pictures.path() / file, fs::copy_options::overwrite_existing);
    ProgramRun run("k220{Enter}12{Enter}1{Enter}kkn");
    ASSERT_TRUE(run.run());
    EXPECT_EQ(run.outcome.status, 1);
    EXPECT_EQ(run.outcome.report, std::string("dalmoret: No es CGA: ") + file);
    EXPECT_EQ(rowText(1), rowWith("No es CGA", 1));
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(rowText(row), kBlankRow) << row;
  }
}

// Keys of every kind, digits and Enter most often, so that passes complete;
// "N" and "n" are rare so that a storm runs through many screens.
std::string stormScript(unsigned seed, int keyCount) {
  static const std::vector<std::string> kKeys{
      "0",       "1",       "2",       "3",       "4",           "5",           "6",
      "7",       "8",       "9",       "0",       "2",           "5",           "9",
      "{Enter}", "{Enter}", "{Enter}", "{Enter}", "{Backspace}", "{Backspace}", "a",
      "Z",       "-",       ".",       " ",       "{Esc}",       "{Tab}",       "{F1}",
      "{Up}",    "{Left}",  "{Del}",   "S",       "s",           "{{}",         "}"};
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, kKeys.size() - 1);
  std::uniform_int_distribution<int> rare(0, 999);
  std::string script;
  for (int key = 0; key < keyCount; ++key) {
    if (rare(random) == 0) {
      script += (key % 2 == 0) ? "n" : "N";
    } else {
      script += kKeys[pick(random)];
    }
  }
  return script;
}

TEST_F(ProgramTest, KeyStormsNeverScrollAndEndOnlyThroughNOrTheScriptsEnd) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    ProgramRun run(stormScript(seed, 4000));
    Text lastKey;
    bool frameIntact = true;
    run.host.onPoll = [&](const ScreenView& view) {
      if (!run.host.steps.empty()) lastKey = run.host.steps.front().key;
      // Every graphics screen that waits has the frame; a scroll would move it.
      if (!view.graphics) return;
      if (rowText(1) != rowWith("    Dalmoret V1.0", 1) || rowText(2) != Text(40, '\xc4')) {
        frameIntact = false;
      }
    };
    const bool ended = run.run();
    EXPECT_TRUE(frameIntact) << "seed " << seed;
    if (ended) {
      EXPECT_EQ(run.outcome.status, 0) << "seed " << seed << ": " << run.outcome.report;
      EXPECT_TRUE(lastKey == "n" || lastKey == "N") << "seed " << seed;
      EXPECT_EQ(screenState().mode, 0);
    } else {
      EXPECT_TRUE(run.host.steps.empty());
    }
  }
}

// The built program, run headless on the fixture pictures: standard output
// holds the closing lines, and the exit status is 0.
TEST(ProgramBinary, HeadlessRunPrintsTheClosingLinesAndExitsWithZero) {
  const std::string command = std::string("'") + DALMORET_BINARY +
                              "' --headless --keys 'k220{Enter}12{Enter}1{Enter}kkn' --pictures '" +
                              testing::fixturePictureDir().string() + "' 2>&1";
  const support::CommandResult result = support::runCommand(command);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output, "Gracias por usar este programa\nZentrovy Soft\n");
}

}  // namespace
}  // namespace dalmoret
