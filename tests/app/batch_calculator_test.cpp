// The batch calculator through string streams: its two output forms, the
// forms of input it accepts and the lines it refuses.

#include "app/batch_calculator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace dalmoret {
namespace {

// Runs the batch calculator wholly in memory and compares its exit status, its output and its
// messages. The tests share one helper, except the one for failed writing, which has to break the
// output stream before the call. Values come from the arguments or, when these hold none, from the
// input, one design a line. Status 0 includes calculations that end in a run-time error, 2 means
// that something was refused, and 1 that the results could not be written.
struct CalcRun {
  int status;
  std::string output;
  std::string errors;
};

CalcRun runCalc(const std::vector<std::string>& arguments, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int status = runBatchCalculator(arguments, in, out, err);
  return {status, out.str(), err.str()};
}

// The plain form of 220 V, 12 V, 1 A, compared whole by several tests, so a change of one blank in
// the layout fails them together. At 12.5 turns per volt the primary has 220 * 12.5 = 2750 turns
// and the secondary 12 * 12.5 = 150.
const std::string kDesign220_12_1 =
    "DATOS INICIALES\n"
    "Tension Primario       220 V\n"
    "Tension Secundario     12 V\n"
    "Corriente Secundario   1 A\n"
    "Potencia               12 VA\n"
    "DATOS CALCULADOS\n"
    "Laminacion Nro        75\n"
    "Peso en Kgs           .3\n"
    "Carrete Nro           77\n"
    "Espiras primario      2750\n"
    "Alambre Primario \u03c6    .18\n"
    "Espiras Secundario    150\n"
    "Alambre Secundario \u03c6  .5661\n";

TEST(BatchCalculator, PrintsBothScreensForCommandLineValues) {
  const CalcRun run = runCalc({"220", "12", "1"});
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(kDesign220_12_1, run.output);
  EXPECT_EQ("", run.errors);
}

// A run-time error is a result of the calculation, not a refusal: the status stays 0, the message
// goes to the output, and the error line stands in place of the calculated data.
TEST(BatchCalculator, PlainFailureShowsInitialDataAndTheError) {
  const CalcRun divisionByZero = runCalc({"0", "12", "2"});
  EXPECT_EQ(0, divisionByZero.status);
  EXPECT_EQ(
      "DATOS INICIALES\n"
      "Tension Primario       0 V\n"
      "Tension Secundario     12 V\n"
      "Corriente Secundario   2 A\n"
      "Potencia               24 VA\n"
      "Error 11: Detectada divisi\u00f3n por 0\n",
      divisionByZero.output);

  // Error 6 has no message of its own.
  const CalcRun invalid = runCalc({"0", "9999", "9999"});
  EXPECT_EQ(0, invalid.status);
  // 9999 * 9999 is 99980001, which a single holds as 99980000; the screen form shortens that to
  // 9.998E+07.
  EXPECT_NE(std::string::npos, invalid.output.find("Potencia               9.998E+07 VA\n"));
  EXPECT_TRUE(invalid.output.ends_with("\nError 6\n")) << invalid.output;
}

// The same design appears in two notations: numbers in "design" keep their leading zero (0.3),
// while the quoted screen lines keep the screen's form (.3).
TEST(BatchCalculator, JsonShowsTheDesignBeforeTheScreensShortenIt) {
  // secondaryWireDiameter stays 0.5661385 in "design" while its line is cut to .5661.
  const CalcRun run = runCalc({"--json", "220", "12", "1"});
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(
      "{\"input\":[220,12,1],\"error\":0,\"message\":\"\",\"design\":{"
      "\"primaryVoltage\":220,\"secondaryVoltage\":12,\"secondaryCurrent\":1,\"power\":12,"
      "\"primaryPower\":16,\"coreSection\":4,\"coreWidth\":20,\"laminationNumber\":75,"
      "\"coreWeight\":0.3,\"bobbinNumber\":77,\"primaryTurns\":2750,\"turnsPerVolt\":12.5,"
      "\"secondaryTurns\":150,\"secondaryWireSection\":0.25,\"primaryCurrent\":0.07272727,"
      "\"primaryWireSection\":0.018181818,\"secondaryWireDiameter\":0.5661385,"
      "\"primaryWireDiameter\":0.18},"
      "\"initialData\":[\"Tension Primario       220 V\",\"Tension Secundario     12 V\","
      "\"Corriente Secundario   1 A\",\"Potencia               12 VA\"],"
      "\"calculatedData\":[\"Laminacion Nro        75\",\"Peso en Kgs           .3\","
      "\"Carrete Nro           77\",\"Espiras primario      2750\","
      "\"Alambre Primario \u03c6    .18\",\"Espiras Secundario    150\","
      "\"Alambre Secundario \u03c6  .5661\"]}\n",
      run.output);
}

// Each input line gives one JSON object on a line of its own. Fields computed before the error
// keep their values and the later ones stay 0; both screen lists are null, even though the plain
// form still shows the initial data.
TEST(BatchCalculator, JsonFailureKeepsWhatTheChainLeft) {
  const CalcRun run = runCalc({"--json"}, "220 499 1\n0 9999 9999\n");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(
      "{\"input\":[220,499,1],\"error\":11,\"message\":\"Detectada divisi\u00f3n por 0\","
      "\"design\":{\"primaryVoltage\":220,\"secondaryVoltage\":499,\"secondaryCurrent\":1,"
      "\"power\":499,\"primaryPower\":0,\"coreSection\":0,\"coreWidth\":0,"
      "\"laminationNumber\":37,\"coreWeight\":0.04,\"bobbinNumber\":63,\"primaryTurns\":0,"
      "\"turnsPerVolt\":0,\"secondaryTurns\":0,\"secondaryWireSection\":0,\"primaryCurrent\":0,"
      "\"primaryWireSection\":0,\"secondaryWireDiameter\":0,\"primaryWireDiameter\":0},"
      "\"initialData\":null,\"calculatedData\":null}\n"
      "{\"input\":[0,9999,9999],\"error\":6,\"message\":\"\","
      "\"design\":{\"primaryVoltage\":0,\"secondaryVoltage\":9999,\"secondaryCurrent\":9999,"
      "\"power\":99980000,\"primaryPower\":105242104,\"coreSection\":12310,"
      "\"coreWidth\":1109.5044,\"laminationNumber\":0,\"coreWeight\":0,\"bobbinNumber\":0,"
      "\"primaryTurns\":0,\"turnsPerVolt\":0,\"secondaryTurns\":0,\"secondaryWireSection\":0,"
      "\"primaryCurrent\":0,\"primaryWireSection\":0,\"secondaryWireDiameter\":0,"
      "\"primaryWireDiameter\":0},\"initialData\":null,\"calculatedData\":null}\n",
      run.output);
}

TEST(BatchCalculator, EveryLineStartsFromAFreshRecord) {
  // After 0 12 2 fails, the screen program would keep its primary power; here
  // 220 499 1 must fail on its own, as on a first calculation.
  const CalcRun run = runCalc({}, "0 12 2\n220 499 1\n");
  EXPECT_EQ(0, run.status);
  EXPECT_TRUE(
      run.output.ends_with("Potencia               499 VA\nError 11: Detectada divisi\u00f3n "
                           "por 0\n"))
      << run.output;
}

// Leading zeros do not make a value octal: 0220 must stay 220, not 144. The carriage return stands
// for a line ending in CR LF, whose CR is still there after splitting at the line feed.
TEST(BatchCalculator, AcceptsBlanksCommasAndLeadingZeros) {
  const char* const lines[] = {
      "220 12 1", "220,12,1", "220 , 12 ,1", "  220\t12   1  ", "220 12 1\r", "0220 012 0001",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const CalcRun run = runCalc({}, std::string(line) + "\n");
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(kDesign220_12_1, run.output);
    EXPECT_EQ("", run.errors);
  }
  // The command line takes the same forms, spread over arguments or not.
  EXPECT_EQ(kDesign220_12_1, runCalc({"220,12,1"}).output);
  // A comma at the end of an argument and the break after it count as one separator, not as an
  // empty value between two.
  EXPECT_EQ(kDesign220_12_1, runCalc({"220,", "12,", "1"}).output);
}

TEST(BatchCalculator, RefusesMalformedLines) {
  // The three values are good, so only the length, over 2000 characters, can get this line
  // refused.
  const std::string tooLong = "220 12 1" + std::string(2000, ' ') + "\n";
  // The 20 nines exceed even an unsigned 64-bit integer, so an overflow must be refused rather
  // than wrap into range. The explicit length 9 keeps the NUL and what follows it in the string;
  // without it the line would end at 220. The entry in \xd9\xa3 is a digit outside ASCII.
  const std::string lines[] = {
      "10000 12 1",
      "-1 12 1",
      "12.5 12 1",
      "abc 12 1",
      "1e3 12 1",
      "+220 12 1",
      "220 12",
      "220 12 1 4",
      ",220 12 1",
      "220,,12,1",
      "220 12 1,",
      "220 12 1;",
      "0x10 12 1",
      "99999999999999999999 1 1",
      std::string("220\0 12 1", 9),
      "\xd9\xa3 12 1",
      tooLong,
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line.substr(0, 40));
    const CalcRun run = runCalc({}, line + "\n");
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("", run.output);
    EXPECT_TRUE(run.errors.starts_with("dalmoret --calc: line 1: ")) << run.errors;
    // One message for each refused line. The overlong entry brings its own line feed, so a blank
    // second line follows it, which must add no message.
    EXPECT_EQ(1, std::count(run.errors.begin(), run.errors.end(), '\n')) << run.errors;
  }
}

TEST(BatchCalculator, SkipsRefusedAndBlankLinesAndComputesTheRest) {
  const CalcRun run = runCalc({}, "220 12 1\n\n   \nabc\n220 12 1\n220 12\n220 12 1");
  EXPECT_EQ(2, run.status);
  EXPECT_EQ(kDesign220_12_1 + "\n" + kDesign220_12_1 + "\n" + kDesign220_12_1, run.output);
  EXPECT_EQ(
      "dalmoret --calc: line 4: 'abc' is not a whole number from 0 to 9999; skipped\n"
      "dalmoret --calc: line 6: expected three values (primary voltage, secondary voltage, "
      "secondary current), found 2; skipped\n",
      run.errors);
}

TEST(BatchCalculator, RefusedValueIsShownSafely) {
  // The escape byte must come out as the four visible characters \x1b, so that a terminal showing
  // the message does not act on it.
  const CalcRun run = runCalc({}, std::string("2\x1b[2J 1 1\n"));
  EXPECT_EQ(2, run.status);
  EXPECT_NE(std::string::npos, run.errors.find("'2\\x1b[2J'")) << run.errors;
}

// Without designs the JSON form writes nothing at all, not even an empty list, and the status is
// 0.
TEST(BatchCalculator, EmptyOrBlankInputComputesNothing) {
  for (const char* input : {"", "\n", "  \n\t\n\r\n"}) {
    const CalcRun run = runCalc({"--json"}, input);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.output);
    EXPECT_EQ("", run.errors);
  }
}

TEST(BatchCalculator, CommandLineErrorsAndHelp) {
  const CalcRun help = runCalc({"--help"});
  EXPECT_EQ(0, help.status);
  EXPECT_TRUE(help.output.starts_with("usage: dalmoret --calc")) << help.output;

  struct Case {
    std::vector<std::string> arguments;
    const char* errorStart;
  };
  // -1 in a value's place is reported as a bad number, while -x in front is an unknown option.
  // Unlike the messages for input lines, these carry no line number.
  const Case cases[] = {
      {{"--bogus"}, "dalmoret --calc: unknown option '--bogus'\n"},
      {{"-x", "220", "12", "1"}, "dalmoret --calc: unknown option '-x'\n"},
      {{"220", "12"}, "dalmoret --calc: expected three values"},
      {{"220", "12", "1", "5"}, "dalmoret --calc: expected three values"},
      {{"220", "12", "-1"}, "dalmoret --calc: '-1' is not a whole number from 0 to 9999\n"},
      {{"--json", "220", "12", "12345"}, "dalmoret --calc: '12345' is not a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    // The input holds a good design, so the empty output shows that refused arguments do not make
    // the calculator read the input instead.
    const CalcRun run = runCalc(c.arguments, "220 12 1\n");
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("", run.output);
    EXPECT_TRUE(run.errors.starts_with(c.errorStart)) << run.errors;
  }
}

TEST(BatchCalculator, OutputThatCannotBeWrittenIsAFailure) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  // With badbit set beforehand every write to the stream fails, so good values must still end in
  // status 1 and a message.
  out.setstate(std::ios::badbit);
  EXPECT_EQ(1, runBatchCalculator({"220", "12", "1"}, in, out, err));
  EXPECT_EQ("dalmoret --calc: the results could not be written\n", err.str());
}

}  // namespace
}  // namespace dalmoret
