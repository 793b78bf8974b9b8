// SPDX-License-Identifier: MIT
// The batch calculator on real file descriptors: its output forms, the
// forms of input it accepts, the lines it refuses, and how it ends when its
// input or output fails.

#include "batch/batch_calculator.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "entry/command_line.hpp"

namespace dalmoret {
namespace {

// What one run leaves behind. In these tests status 1 goes with a stopped design or a failed read
// or write, and status 2 with a refused line or argument.
struct CalcRun {
  int status;
  std::string output;
  std::string errors;
};

// A temporary file, gone when the object goes.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& content = "") : file(std::tmpfile()) {
    std::fwrite(content.data(), 1, content.size(), file);
    // The bytes may sit in the stdio buffer until the flush, and writing leaves the file offset at
    // their end. The calculator reads the raw descriptor, so without both steps it would find no
    // input.
    std::fflush(file);
    lseek(descriptor(), 0, SEEK_SET);
  }
  ~TemporaryFile() { std::fclose(file); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int descriptor() const { return fileno(file); }
  // Reads with pread at its own offsets, so the descriptor's offset, which a run leaves at the end
  // of what it wrote, neither matters nor moves. A read error ends the loop like the end of the
  // file.
  std::string content() const {
    std::string text;
    char buffer[65536];
    ssize_t count;
    for (off_t at = 0; (count = pread(descriptor(), buffer, sizeof buffer, at)) > 0; at += count) {
      text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
  }

 private:
  std::FILE* file;
};

// `dalmoret --calc ARGUMENTS` as the program runs it: the command line read,
// then the batch run on its record.
CalcRun runCalcOn(const std::vector<std::string>& arguments, int input, int output) {
  std::vector<std::string> line{"--calc"};
  line.insert(line.end(), arguments.begin(), arguments.end());
  const Result<CommandLine> read = readCommandLine(line);
  if (!read.ok()) return {2, "", "dalmoret: " + read.refusal() + "\n"};
  std::ostringstream errors;
  const int status = runBatchCalculator(read.value().calc, input, output, errors);
  return {status, "", errors.str()};
}

CalcRun runCalc(const std::vector<std::string>& arguments, const std::string& input = "") {
  TemporaryFile in(input);
  TemporaryFile out;
  CalcRun run = runCalcOn(arguments, in.descriptor(), out.descriptor());
  run.output = out.content();
  return run;
}

// The expected text for 220 V, 12 V and 1 A. Numbers have no zero before the decimal point, so a
// weight of 0.3 shows as .3. It ends with one newline; tests that expect several designs add the
// blank line between them.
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

TEST(BatchCalculator, PlainFailureShowsInitialDataTheErrorAndTheTableGaps) {
  // A stopped calculation is reported as a result: the error and the notes on missing table rows
  // go to the output, and the calculated screen is left out as a whole.
  const CalcRun divisionByZero = runCalc({"0", "12", "2"});
  EXPECT_EQ(1, divisionByZero.status);
  EXPECT_EQ(
      "DATOS INICIALES\n"
      "Tension Primario       0 V\n"
      "Tension Secundario     12 V\n"
      "Corriente Secundario   2 A\n"
      "Potencia               24 VA\n"
      "Error 11: Detectada divisi\u00f3n por 0\n"
      // The look-ups before the failing step found no row for a core width of 24.49.
      "Note: the lamination table has no row for a core width of 24.494898 mm; "
      "\"Laminacion Nro\" stays 0\n"
      "Note: the weight table has no row for lamination number 0; \"Peso en Kgs\" stays 0\n",
      divisionByZero.output);

  // Error 6 has no message of its own.
  const CalcRun invalid = runCalc({"0", "9999", "9999"});
  EXPECT_EQ(1, invalid.status);
  // 9999 times 9999 is 99980001, which a float rounds to 99980000 and the screen form shortens to
  // 9.998E+07.
  EXPECT_NE(std::string::npos, invalid.output.find("Potencia               9.998E+07 VA\n"));
  EXPECT_NE(std::string::npos, invalid.output.find("\nError 6\nNote: ")) << invalid.output;
}

// A design that completes without table gaps has neither a stoppedAt nor a tableGaps member, and
// both screens appear as arrays of their lines.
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

TEST(BatchCalculator, JsonFailureKeepsWhatTheChainLeftAndNamesTheStep) {
  // Each design also lists the look-ups that found no row, with their keys.
  const CalcRun run = runCalc({"--json"}, "220 499 1\n0 9999 9999\n");
  EXPECT_EQ(1, run.status);
  EXPECT_EQ(
      "{\"line\":1,\"input\":[220,499,1],\"error\":11,\"message\":\"Detectada divisi\u00f3n por "
      "0\","
      "\"stoppedAt\":\"primaryTurns\",\"design\":{\"primaryVoltage\":220,\"secondaryVoltage\":499,"
      "\"secondaryCurrent\":1,"
      "\"power\":499,\"primaryPower\":0,\"coreSection\":0,\"coreWidth\":0,"
      "\"laminationNumber\":37,\"coreWeight\":0.04,\"bobbinNumber\":63,\"primaryTurns\":0,"
      "\"turnsPerVolt\":0,\"secondaryTurns\":0,\"secondaryWireSection\":0,\"primaryCurrent\":0,"
      "\"primaryWireSection\":0,\"secondaryWireDiameter\":0,\"primaryWireDiameter\":0},"
      "\"initialData\":null,\"calculatedData\":null,"
      "\"tableGaps\":[{\"field\":\"primaryPower\",\"key\":\"power\",\"value\":499}]}\n"
      "{\"line\":2,\"input\":[0,9999,9999],\"error\":6,\"message\":\"\",\"stoppedAt\":"
      "\"turnsPerVolt\","
      "\"design\":{\"primaryVoltage\":0,\"secondaryVoltage\":9999,\"secondaryCurrent\":9999,"
      "\"power\":99980000,\"primaryPower\":105242104,\"coreSection\":12310,"
      "\"coreWidth\":1109.5044,\"laminationNumber\":0,\"coreWeight\":0,\"bobbinNumber\":0,"
      "\"primaryTurns\":0,\"turnsPerVolt\":0,\"secondaryTurns\":0,\"secondaryWireSection\":0,"
      "\"primaryCurrent\":0,\"primaryWireSection\":0,\"secondaryWireDiameter\":0,"
      "\"primaryWireDiameter\":0},\"initialData\":null,\"calculatedData\":null,"
      "\"tableGaps\":[{\"field\":\"laminationNumber\",\"key\":\"coreWidth\",\"value\":1109.5044},"
      "{\"field\":\"coreWeight\",\"key\":\"laminationNumber\",\"value\":0},"
      "{\"field\":\"bobbinNumber\",\"key\":\"coreWidth\",\"value\":1109.5044}]}\n",
      run.output);
}

// The first line's 24 VA gives a primary power of 32. Were that kept, the second line, whose 499
// VA finds no table row, would go on with 32 and not stop with error 11.
TEST(BatchCalculator, EveryLineStartsFromAFreshRecord) {
  // After 0 12 2 fails, the screen program would keep its primary power; here
  // 220 499 1 must fail on its own, as on a first calculation.
  const CalcRun run = runCalc({}, "0 12 2\n220 499 1\n");
  EXPECT_EQ(1, run.status);
  EXPECT_TRUE(
      run.output.ends_with("Potencia               499 VA\nError 11: Detectada divisi\u00f3n "
                           "por 0\nNote: the efficiency table has no row for a power of 499 VA; "
                           "\"Potencia Primario\" stays 0\n"))
      << run.output;
}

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
  EXPECT_EQ(kDesign220_12_1, runCalc({"220,", "12,", "1"}).output);

  // A decimal goes into the design as the single the screens show.
  const CalcRun decimal = runCalc({"230", "12", "0,5"});
  // The comma has two roles. In 220,12,1 it separates values, but in 0,5 as an argument of its
  // own, or between semicolons, it is the decimal mark. The power is then 12 times 0.5, or 6 VA.
  EXPECT_EQ(0, decimal.status);
  EXPECT_TRUE(
      decimal.output.starts_with("DATOS INICIALES\n"
                                 "Tension Primario       230 V\n"
                                 "Tension Secundario     12 V\n"
                                 "Corriente Secundario   .5 A\n"
                                 "Potencia               6 VA\n"))
      << decimal.output;
  EXPECT_EQ(decimal.output, runCalc({}, "230;12;0,5\n").output);
  EXPECT_TRUE(runCalc({"--json", "230,12,0.5"}).output.starts_with("{\"input\":[230,12,0.5],"));
}

TEST(BatchCalculator, RefusesMalformedLines) {
  const std::string tooLong = "220 12 1" + std::string(2000, ' ') + "\n";
  const std::string lines[] = {
      "10000 12 1",
      "-1 12 1",
      "abc 12 1",
      "1e5 12 1",
      "+220 12 1",
      "220 12",
      "220 12 1 4",
      ",220 12 1",
      "220,,12,1",
      "220 12 ;1",
      "220 12 1.000",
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
    EXPECT_EQ(1, std::count(run.errors.begin(), run.errors.end(), '\n')) << run.errors;
  }
}

TEST(BatchCalculator, SkipsRefusedAndBlankLinesAndComputesTheRest) {
  const CalcRun run = runCalc({}, "220 12 1\n\n # 1 2 3\nabc\n220 12 1\n220 12\n220 12 1");
  EXPECT_EQ(2, run.status);
  EXPECT_EQ(kDesign220_12_1 + "\n" + kDesign220_12_1 + "\n" + kDesign220_12_1, run.output);
  EXPECT_EQ(
      "dalmoret --calc: line 4: 'abc' is not a number from 0 to 9999; skipped\n"
      "dalmoret --calc: line 6: expected three values (primary voltage, secondary voltage, "
      "secondary current), found 2; skipped\n",
      run.errors);
}

TEST(BatchCalculator, RefusedValueIsShownSafely) {
  // ESC [2J clears a terminal. The message spells the escape byte as the four characters \x1b, so
  // printing the error does not send that sequence to the screen.
  const CalcRun run = runCalc({}, std::string("2\x1b[2J 1 1\n"));
  EXPECT_EQ(2, run.status);
  EXPECT_NE(std::string::npos, run.errors.find("'2\\x1b[2J'")) << run.errors;
}

TEST(BatchCalculator, EmptyOrBlankInputComputesNothing) {
  // The JSON form puts no frame around its designs, so without a design it writes no bytes at all,
  // not an empty list.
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
  const Case cases[] = {
      {{"--bogus"}, "dalmoret: unknown option '--bogus'\n"},
      {{"-x", "220", "12", "1"}, "dalmoret: unknown option '-x'\n"},
      {{"220", "12"}, "dalmoret --calc: expected three values"},
      {{"220", "12", "1", "5"}, "dalmoret --calc: expected three values"},
      {{"220", "12", "-1"}, "dalmoret --calc: '-1' is not a number from 0 to 9999\n"},
      {{"--json", "220", "12", "12345"}, "dalmoret --calc: '12345' is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const CalcRun run = runCalc(c.arguments, "220 12 1\n");
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("", run.output);
    EXPECT_TRUE(run.errors.starts_with(c.errorStart)) << run.errors;
  }
}

TEST(BatchCalculator, OutputThatCannotBeWrittenIsAFailure) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  // Writes to /dev/full fail for lack of space, so each command line here must have something to
  // write. The --csv run has its header, even though this input is empty.
  TemporaryFile none;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"220", "12", "1"}, {"--help"}, {"--csv"}}) {
    SCOPED_TRACE(arguments.front());
    const CalcRun run = runCalcOn(arguments, none.descriptor(), full);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("dalmoret --calc: the results could not be written: No space left on device\n",
              run.errors);
  }
  close(full);
}

TEST(BatchCalculator, ReadsCarriageReturnsAsLineEnds) {
  const CalcRun alone = runCalc({}, "220 12 1\r220 12 1\r");
  EXPECT_EQ(0, alone.status);
  EXPECT_EQ(kDesign220_12_1 + "\n" + kDesign220_12_1, alone.output);

  // A carriage return and a line feed together end one line, also when a
  // read ends between them (input is read 64 KiB at a time).
  const std::string input = "\r1bc\r\n220 12\n" + std::string(65536 - 13 - 1, '\n') + "\r\nx\n";
  ASSERT_EQ('\r', input[65535]);
  const CalcRun counted = runCalc({}, input);
  EXPECT_EQ(2, counted.status);
  EXPECT_EQ(
      "dalmoret --calc: line 2: '1bc' is not a number from 0 to 9999; skipped\n"
      "dalmoret --calc: line 3: expected three values (primary voltage, secondary voltage, "
      "secondary current), found 2; skipped\n"
      "dalmoret --calc: line 65527: 'x' is not a number from 0 to 9999; skipped\n",
      counted.errors);
}

TEST(BatchCalculator, AStoppedDesignEndsWithStatusOneAfterEveryDesign) {
  const CalcRun stopped = runCalc({}, "0 12 1\n220 12 1\n");
  EXPECT_EQ(1, stopped.status);
  EXPECT_TRUE(stopped.output.ends_with(kDesign220_12_1)) << stopped.output;
  EXPECT_TRUE(stopped.output.starts_with("DATOS INICIALES\n")) << stopped.output;
  EXPECT_EQ("", stopped.errors);
  // A refused line still gives 2.
  EXPECT_EQ(2, runCalc({}, "0 12 1\nabc\n").status);
  EXPECT_EQ(2, runCalc({"--json"}, "1bc\n0 12 1\n").status);
}

TEST(BatchCalculator, InputThatCannotBeReadIsAFailure) {
  TemporaryFile out;
  const int directory = open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  const CalcRun fromDirectory = runCalcOn({}, directory, out.descriptor());
  close(directory);
  EXPECT_EQ(1, fromDirectory.status);
  EXPECT_EQ("dalmoret --calc: standard input could not be read: Is a directory\n",
            fromDirectory.errors);

  // A descriptor number that is not open, as a closed standard input.
  constexpr int kClosed = 900;
  // Were this number in use in the test process, the run would read some other file.
  ASSERT_EQ(-1, fcntl(kClosed, F_GETFD));
  const CalcRun fromClosed = runCalcOn({}, kClosed, out.descriptor());
  EXPECT_EQ(1, fromClosed.status);
  EXPECT_EQ("dalmoret --calc: standard input could not be read: Bad file descriptor\n",
            fromClosed.errors);
}

TEST(BatchCalculator, AFullOutputStopsTheRunAtOnce) {
  std::string lines;
  // At 9 bytes a line this is 1.8 MB, so a run that kept reading after the failed write would pass
  // the 450000 bytes allowed below.
  for (int line = 0; line < 200000; ++line) lines += "220 12 1\n";
  TemporaryFile in(lines);
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(jobs);
    // Reading moves the descriptor's offset. It is reset for each job count and afterwards shows
    // how far the run got.
    lseek(in.descriptor(), 0, SEEK_SET);
    const CalcRun run = runCalcOn({"--jobs", jobs}, in.descriptor(), full);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("dalmoret --calc: the results could not be written: No space left on device\n",
              run.errors);
    // Stopped after its first blocks, far from the end of the input.
    EXPECT_LT(lseek(in.descriptor(), 0, SEEK_CUR), static_cast<off_t>(lines.size() / 4));
  }
  close(full);
}

// A mixed input: designs that complete, stop or meet table gaps, blank and
// refused lines, line ends of every kind.
std::string mixedInput(int count) {
  std::string input;
  // The fixed start value gives the same sequence in each run. Unsigned arithmetic wraps by
  // definition, and the low 8 bits are dropped because in a generator of this kind they repeat
  // after short periods.
  unsigned state = 12345;
  auto next = [&](unsigned bound) {
    state = state * 1103515245 + 12345;
    return (state >> 8) % bound;
  };
  for (int line = 0; line < count; ++line) {
    // On average one line in 20 is blank, one is refused and one has values from 0 to 2, where a
    // zero can stop the design. That last kind ends in a bare carriage return; if a blank line
    // follows, the two characters join into one line end, so fewer lines may be read than were
    // generated.
    switch (next(20)) {
      case 0:
        input += "\n";
        break;
      case 1:
        input += "220 x 1\n";
        break;
      case 2:
        input += std::to_string(next(3)) + " 12 " + std::to_string(next(3)) + "\r";
        break;
      default:
        input += std::to_string(next(10000)) + ", " + std::to_string(next(500)) + " " +
                 std::to_string(next(100)) + (next(2) == 0 ? "\r\n" : "\n");
    }
  }
  return input;
}

// Lines ended by line feeds alone are taken in runs; the same lines ended
// by carriage returns and line feeds are taken one by one. Both read every
// line, the too long and the longest allowed among them, with its number,
// across reads and blocks.
TEST(BatchCalculator, LinesEndedByFeedsAloneReadAsTheSameLinesOneByOne) {
  std::vector<std::string> lines;
  for (int index = 0; index < 9000; ++index) {
    lines.push_back(index % 7 == 0 ? "# a note" : std::to_string(100 + index % 300) + " 12 1");
  }
  lines[1500] = "230 12 1" + std::string(992, ' ');  // 1000 characters: read
  lines[4000] = "230 12 1" + std::string(993, ' ');  // one more: refused
  lines[6000] = std::string(70000, 'x');
  lines[8999] = "bad";
  std::string feeds;
  std::string pairs;
  for (const std::string& line : lines) {
    feeds += line + "\n";
    pairs += line + "\r\n";
  }
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    const CalcRun inRuns = runCalc({"--json", "--jobs", jobs}, feeds);
    const CalcRun oneByOne = runCalc({"--json", "--jobs", jobs}, pairs);
    EXPECT_EQ(2, inRuns.status);
    EXPECT_TRUE(inRuns.output == oneByOne.output);
    EXPECT_EQ(oneByOne.errors, inRuns.errors);
    EXPECT_EQ(
        "dalmoret --calc: line 4001: the line is longer than 1000 characters\n"
        "dalmoret --calc: line 6001: the line is longer than 1000 characters\n"
        "dalmoret --calc: line 9000: 'bad' is not a number from 0 to 9999\n",
        inRuns.errors);
    EXPECT_NE(std::string::npos, inRuns.output.find("{\"line\":1501,\"input\":[230,12,1]"));
  }
}

TEST(BatchCalculator, EveryJobCountWritesTheSameBytes) {
  const std::string input = mixedInput(30000);
  for (const char* form : {"--all", "--json", "--csv"}) {
    SCOPED_TRACE(form);
    const CalcRun one = runCalc({form, "--jobs", "1"}, input);
    EXPECT_EQ(2, one.status);
    // More than 1.2 MB shows that the comparisons below are not between empty or cut-off texts.
    EXPECT_GT(one.output.size(), 30000u * 40);
    for (const char* jobs : {"2", "7"}) {
      const CalcRun many = runCalc({form, "--jobs", jobs}, input);
      EXPECT_EQ(one.status, many.status);
      EXPECT_TRUE(one.output == many.output) << "--jobs " << jobs << " differs";
      EXPECT_EQ(one.errors, many.errors);
    }
  }
}

// Into a pipe the batch asks for a larger one (the default is 64 kB, and a
// reader such as `| cat` then stops it at every 64 kB), and writes the same
// bytes as into a file. The reader here is a thread, as slow as it likes.
TEST(BatchCalculator, APipeIsEnlargedAndCarriesTheSameBytes) {
  const std::string input = mixedInput(5000);
  const CalcRun toFile = runCalc({"--jobs", "2"}, input);
  TemporaryFile in(input);
  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  std::string piped;
  std::thread reader([&] {
    char buffer[4096];
    ssize_t count;
    while ((count = read(ends[0], buffer, sizeof buffer)) > 0) {
      piped.append(buffer, static_cast<std::size_t>(count));
    }
  });
  const CalcRun piping = runCalcOn({"--jobs", "2"}, in.descriptor(), ends[1]);
  const int pipeSize = fcntl(ends[1], F_GETPIPE_SZ);
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_EQ(toFile.status, piping.status);
  EXPECT_TRUE(toFile.output == piped);
  EXPECT_EQ(toFile.errors, piping.errors);
  long most = 0;
  if (std::FILE* limit = std::fopen("/proc/sys/fs/pipe-max-size", "r")) {
    EXPECT_EQ(1, std::fscanf(limit, "%ld", &most));
    std::fclose(limit);
  }
  if (most > 64 * 1024) {
    EXPECT_GT(pipeSize, 64 * 1024);
  }
}

// The address and thread sanitizers reserve terabytes of address space, so
// no address-space limit leaves them room.
constexpr bool kSanitizerReservesAddressSpace =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// The program's --calc in a child process whose address space is limited
// to `limitBytes` (0: no limit), reading `input`.
CalcRun runCalcWithLimit(const std::vector<std::string>& arguments, const TemporaryFile& input,
                         rlim_t limitBytes) {
  // Files take the child's output because the parent reads only after waiting; with pipes, a full
  // one would block the child and the parent would wait forever.
  const TemporaryFile output;
  const TemporaryFile errors;
  std::vector<std::string> words{DALMORET_BINARY, "--calc"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not change from here to execv.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The child shares this offset through the duplicated descriptor, and an earlier run has moved
  // it to the end.
  lseek(input.descriptor(), 0, SEEK_SET);
  const pid_t child = fork();
  if (child == 0) {
    const rlimit limit{limitBytes, limitBytes};
    // Set in the child, so the test process keeps its own limit. It stays in force across execv
    // and covers the program's code and libraries as well as its heap and thread stacks.
    if (limitBytes > 0) setrlimit(RLIMIT_AS, &limit);
    dup2(input.descriptor(), 0);
    dup2(output.descriptor(), 1);
    dup2(errors.descriptor(), 2);
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit ends this copy of the test process without running its
    // exit handlers or flushing its stdio buffers a second time.
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal has no exit status and is reported as -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output.content(), errors.content()};
}

// Short of memory for the threads it was asked for, the batch computes on
// as many as it can have, down to one, and writes what it writes with
// enough memory. The limits are found from the smallest one a single
// thread needs, so the test does not depend on the size of the libraries.
TEST(BatchCalculator, ManyJobsInLittleMemoryGoOnWithFewerThreads) {
  if (kSanitizerReservesAddressSpace) {
    GTEST_SKIP() << "the sanitizer leaves no address-space limit room";
  }
  const TemporaryFile input(mixedInput(30000));
  const CalcRun expected = runCalcWithLimit({"--jobs", "1"}, input, 0);
  ASSERT_EQ(2, expected.status) << expected.errors;
  constexpr rlim_t kMiB = 1 << 20;
  rlim_t enough = 0;
  for (rlim_t limit = 16 * kMiB; limit <= 1024 * kMiB && enough == 0; limit += 4 * kMiB) {
    // With a little to spare, so that a worker never starts on the last byte.
    if (runCalcWithLimit({"--jobs", "1"}, input, limit).output == expected.output) {
      enough = limit + 4 * kMiB;
    }
  }
  ASSERT_NE(0u, enough) << "one thread did not run in 1 GiB";
  // Room for about one more thread's stack, and for about five.
  for (const rlim_t extra : {8 * kMiB, 40 * kMiB}) {
    SCOPED_TRACE(std::to_string(extra / kMiB) + " MiB more than one thread needs");
    const CalcRun many = runCalcWithLimit({"--jobs", "16"}, input, enough + extra);
    EXPECT_EQ(expected.status, many.status);
    EXPECT_TRUE(expected.output == many.output) << "the output differs";
    EXPECT_TRUE(expected.errors == many.errors) << many.errors.substr(0, 300);
  }
}

TEST(BatchCalculator, CsvHasAHeaderAndARowADesign) {
  const CalcRun run = runCalc({"--csv"}, "220 12 1\n220 12 2\n0 12 1\n");
  EXPECT_EQ(1, run.status);
  EXPECT_EQ(
      "line,primaryVoltage,secondaryVoltage,secondaryCurrent,power,primaryPower,coreSection,"
      "coreWidth,laminationNumber,coreWeight,bobbinNumber,primaryTurns,turnsPerVolt,"
      "secondaryTurns,secondaryWireSection,primaryCurrent,primaryWireSection,"
      "secondaryWireDiameter,primaryWireDiameter,error,message,stoppedAt,tableGaps,refused\n"
      "1,220,12,1,12,16,4,20,75,0.3,77,2750,12.5,150,0.25,0.07272727,0.018181818,0.5661385,0.18,"
      "0,,,,\n"
      "2,220,12,2,24,32,6,24.494898,0,0,111,1833,8.331819,99.98183,0.5,0.14545454,0.036363635,"
      "0.80064076,0.25,0,,,laminationNumber (coreWidth 24.494898); coreWeight (laminationNumber "
      "0),\n"
      // The fields after the step that stopped are left empty.
      "3,0,12,1,12,16,4,20,75,0.3,77,2750,,,,,,,,11,Detectada divisi\u00f3n por 0,turnsPerVolt,,"
      "\n",
      run.output);
}

TEST(BatchCalculator, SpreadsheetRowsKeepTheirLineNumbersAndRefusals) {
  // A spreadsheet's export: a byte-order mark, column names, CRLF, quoted
  // cells, separators after the last cell; blank and comment lines get no
  // row, every other line one, a refused one with its reason.
  const std::string input =
      "\xEF\xBB\xBFprimario;secundario;corriente\r\n230;12;2\r\n\r\n# a "
      "note\r\n1bc;12;2\r\n\"230\";\"12\";\"0,5\";\r\n";
  const CalcRun json = runCalc({"--json"}, input);
  EXPECT_EQ(2, json.status);
  EXPECT_EQ(
      "dalmoret --calc: line 1: column names, skipped\n"
      "dalmoret --calc: line 5: '1bc' is not a number from 0 to 9999\n",
      json.errors);
  std::vector<std::string> rows;
  std::istringstream jsonLines(json.output);
  for (std::string row; std::getline(jsonLines, row);) rows.push_back(row);
  ASSERT_EQ(3U, rows.size()) << json.output;
  EXPECT_TRUE(rows[0].starts_with("{\"line\":2,\"input\":[230,12,2],\"error\":0,")) << rows[0];
  EXPECT_EQ("{\"line\":5,\"refused\":\"'1bc' is not a number from 0 to 9999\"}", rows[1]);
  EXPECT_TRUE(rows[2].starts_with("{\"line\":6,\"input\":[230,12,0.5],")) << rows[2];

  const CalcRun csv = runCalc({"--csv", "--decimal-comma", "--sheet"}, input);
  EXPECT_EQ(2, csv.status);
  std::istringstream csvLines(csv.output);
  std::vector<std::string> csvRows;
  for (std::string row; std::getline(csvLines, row);) csvRows.push_back(row);
  ASSERT_EQ(4U, csvRows.size()) << csv.output;
  // The separators outside quotes.
  const auto columns = [](const std::string& row) {
    int count = 0;
    bool quoted = false;
    for (const char character : row) {
      quoted = quoted != (character == '"');
      count += !quoted && character == ';' ? 1 : 0;
    }
    return count;
  };
  EXPECT_TRUE(csvRows[0].starts_with("line;primaryVoltage;")) << csvRows[0];
  EXPECT_NE(std::string::npos, csvRows[0].find(";tableGaps;refused;sheet.")) << csvRows[0];
  EXPECT_TRUE(csvRows[1].starts_with("2;230;12;2;")) << csvRows[1];
  // Beside the warnings' keys, their sentences, the numbers with commas.
  EXPECT_TRUE(csvRows[0].ends_with(";sheet.warnings;sheetError;sheet.warningSentences"))
      << csvRows[0];
  EXPECT_NE(std::string::npos,
            csvRows[1].find(";mainsPrimary screensDiffer;;El primario va a 230 V: caja cerrada"))
      << csvRows[1];
  // The refused row: its line, the fields empty, the reason quoted (it
  // holds no separator here, so it stands as it is), the sheet empty.
  EXPECT_TRUE(
      csvRows[2].starts_with("5;;;;;;;;;;;;;;;;;;;;;;;'1bc' is not a number from 0 to 9999;;"))
      << csvRows[2];
  EXPECT_TRUE(csvRows[3].starts_with("6;230;12;0,5;")) << csvRows[3];
  for (const std::string& row : csvRows) EXPECT_EQ(columns(csvRows[0]), columns(row)) << row;

  // The plain form keeps a refusal on standard error only; a line without a
  // digit after the first data line is refused, not taken for names.
  const CalcRun plain = runCalc({}, "220 12 1\nabc\n");
  EXPECT_EQ(2, plain.status);
  EXPECT_EQ(kDesign220_12_1, plain.output);
  EXPECT_EQ("dalmoret --calc: line 2: 'abc' is not a number from 0 to 9999; skipped\n",
            plain.errors);
  // Column names after comments, and a byte-order mark alone.
  EXPECT_EQ("dalmoret --calc: line 3: column names, skipped\n",
            runCalc({}, "# designs\n\ntension;tension;corriente\n").errors);
  EXPECT_EQ(0, runCalc({}, "\xEF\xBB\xBF").status);
  EXPECT_EQ("dalmoret --calc: line 1: '\\xef\\xbb1' is not a number from 0 to 9999; skipped\n",
            runCalc({},
                    "\xEF\xBB"
                    "1 2 3\n")
                .errors);
}

TEST(BatchCalculator, ReadsBackTheNumbersItWrites) {
  // JSON and CSV write small and large values with an exponent; each reads
  // back as the same single.
  const CalcRun written = runCalc({"--json", "0.0001", "0.000001", "9999"});
  ASSERT_EQ("", written.errors);
  ASSERT_TRUE(written.output.starts_with("{\"input\":[1e-04,1e-06,9999],")) << written.output;
  const CalcRun again = runCalc({"--json", "1e-04", "1e-06", "9.999e+03"});
  EXPECT_EQ(written.output, again.output);
  // A value the design writes above the inputs' range is refused for its size.
  const CalcRun large = runCalc({"--json", "3.3e+08", "12", "1"});
  EXPECT_EQ(2, large.status);
  EXPECT_TRUE(
      large.errors.starts_with("dalmoret --calc: '3.3e+08' is not a number from 0 to 9999\n"))
      << large.errors;
}

TEST(BatchCalculator, AllShowsTheValuesTheScreensLeaveOut) {
  const CalcRun run = runCalc({"--all", "220", "12", "1"});
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(kDesign220_12_1 +
                "DATOS ADICIONALES\n"
                "Potencia Primario     16 VA\n"
                "Seccion Nucleo        4 cm\u00b2\n"
                "Ancho Nucleo          20 mm\n"
                "Espiras por Voltio    12.5\n"
                "Seccion Secundario    .25 mm\u00b2\n"
                "Corriente Primario    7.272727E-02 A\n"
                "Seccion Primario      1.818182E-02 mm\u00b2\n",
            run.output);
  // A stopped design shows those its chain computed before the stop.
  const CalcRun stopped = runCalc({"--all", "220", "0", "1"});
  // 0 V gives 0 VA, and the zero carries through to the core width. The chain then stops, so three
  // of the seven additional lines appear.
  EXPECT_TRUE(
      stopped.output.ends_with("Error 11: Detectada divisi\u00f3n por 0\n"
                               "DATOS ADICIONALES\n"
                               "Potencia Primario     0 VA\n"
                               "Seccion Nucleo        0 cm\u00b2\n"
                               "Ancho Nucleo          0 mm\n"))
      << stopped.output;
}

TEST(BatchCalculator, RefusesBadJobCountsAndTwoForms) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
  const Case cases[] = {
      {{"--jobs", "0"}, "dalmoret --calc: --jobs takes a whole number from 1 to 256, not '0'\n"},
      {{"--jobs=257"}, "dalmoret --calc: --jobs takes a whole number from 1 to 256, not '257'\n"},
      {{"--jobs", "x"}, "dalmoret --calc: --jobs takes a whole number from 1 to 256, not 'x'\n"},
      {{"--jobs"}, "dalmoret: --jobs needs a number of threads\n"},
      {{"--json", "--csv"}, "dalmoret --calc: choose one of --json and --csv\n"},
      {{"--hz", "60"}, "dalmoret --calc: --hz is for the winding sheet: add --sheet\n"},
      {{"--decimal-comma"}, "dalmoret --calc: --decimal-comma is for CSV: add --csv\n"},
      {{"--json", "--decimal-comma"}, "dalmoret --calc: --decimal-comma is for CSV: add --csv\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const CalcRun run = runCalc(c.arguments, "220 12 1\n");
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("", run.output);
    EXPECT_TRUE(run.errors.starts_with(c.error)) << run.errors;
  }
  EXPECT_EQ(kDesign220_12_1, runCalc({"--jobs=3", "220", "12", "1"}).output);
}

// Standard input on a terminal: a one-line hint on standard error first.
TEST(BatchCalculator, HintsHowToEndATypedInput) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(0, grantpt(terminal));
  ASSERT_EQ(0, unlockpt(terminal));
  const int typed = open(ptsname(terminal), O_RDWR | O_NOCTTY);
  ASSERT_GE(typed, 0);
  // The line and the end of input (Ctrl+D), as a user types them.
  const char keys[] = "220 12 1\n\x04";
  ASSERT_EQ(static_cast<ssize_t>(sizeof keys - 1), write(terminal, keys, sizeof keys - 1));
  TemporaryFile out;
  std::ostringstream errors;
  EXPECT_EQ(0, runBatchCalculator(CalcOptions{}, typed, out.descriptor(), errors));
  EXPECT_EQ(kDesign220_12_1, out.content());
  EXPECT_EQ(
      "dalmoret --calc: reading designs from standard input, one a line (V1 V2 I), until its "
      "end (Ctrl+D)\n",
      errors.str());
  close(typed);
  close(terminal);
}

}  // namespace
}  // namespace dalmoret
