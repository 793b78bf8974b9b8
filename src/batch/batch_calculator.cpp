// SPDX-License-Identifier: MIT
// The batch calculator: designs computed without a screen, for scripts and
// for checking. Each design starts from a fresh record (every field 0), so
// one line never depends on the lines before it.
//
// Input is read in large blocks and cut into lines; blocks of lines are
// computed (on several threads for a large input) and their results written
// in input order, each block in one write. Nothing waits on a read while
// results are held back, so a user typing designs sees each one at once.

#include "batch/batch_calculator.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_design.hpp"
#include "batch/batch_format.hpp"
#include "batch/batch_io.hpp"
#include "batch/batch_pipeline.hpp"
#include "runtime/exit_status.hpp"
#include "runtime/result.hpp"
#include "runtime/translation.hpp"

namespace dalmoret {

namespace {

constexpr std::string_view kName = "dalmoret --calc: ";
// The usage texts, translated where they are written out.
constexpr const char* kUsage = translatable(
    "usage: dalmoret --calc [--json | --csv[=locale] [--decimal-comma]] [--all]\n"
    "                       [--sheet [--hz 60]] [--jobs N] [V1 V2 I]\n"
    "\n"
    "Computes the transformer for primary voltage V1, secondary voltage V2 and\n"
    "secondary current I, numbers from 0 to 9999 with a decimal point, or with a\n"
    "decimal comma where the values stand between blanks (230 12 0,5). Without\n"
    "numbers, reads one design per line of standard input until its end: three\n"
    "numbers separated by blanks, by commas (230,12,0.5) or by semicolons, whose\n"
    "values may have decimal commas (230;12;0,5). Blank lines and lines starting\n"
    "with # are skipped. A refused line is reported on standard error and\n"
    "skipped; so is a line that could be read two ways (12 1,5).\n"
    "\n"
    "  --json            one JSON object per design instead of the two result\n"
    "                    screens\n"
    "  --csv             a header row, then one row per design: every field of the\n"
    "                    record, the error number and message\n"
    "  --decimal-comma   with --csv: semicolons between the fields and decimal\n"
    "                    commas, as a Spanish spreadsheet reads them\n"
    "  --csv=locale      CSV as the locale writes decimals: with --decimal-comma\n"
    "                    where its decimal separator is a comma\n"
    "  --all             with the result screens: also the values they leave out\n"
    "  --sheet           also the winding sheet of each design: lamination, wires,\n"
    "                    layers, losses, output under load, fuses and warnings\n"
    "                    (estimates; each sheet says from what)\n"
    "  --hz 60           with --sheet: for 60 Hz mains (default 50)\n"
    "  --jobs N          compute a large input on N threads (default: one for\n"
    "                    each processor); the output is the same for every N\n"
    "  --help            this text\n"
    "\n"
    "Where a selection table has no row for a value, a note line says so (in\n"
    "JSON \"tableGaps\", in CSV its column). A design stopped by a run-time error\n"
    "shows the error; JSON and CSV name its step (\"stoppedAt\").\n"
    "\n"
    "Exit status: 0 when every design was computed to its end; 2 when a line or\n"
    "the command line was refused (the other lines are still computed); otherwise\n"
    "1 when a design stopped with a run-time error, or standard input or output\n"
    "failed.\n");
constexpr const char* kShortUsage = translatable(
    "usage: dalmoret --calc [--json | --csv[=locale] [--decimal-comma]] [--all]\n"
    "                       [--sheet [--hz 60]] [--jobs N] [V1 V2 I]\n");
constexpr const char* kTerminalHint = translatable(
    "reading designs from standard input, one a line (V1 V2 I), until its end (Ctrl+D)\n");

// Longer lines are refused without being kept in memory.
constexpr std::size_t kLongestLine = 1000;
// A block of input lines, the unit of work of a thread.
constexpr std::size_t kBlockLines = 1024;
constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr std::size_t kReadSize = 64 * 1024;
constexpr int kMostJobs = 256;

struct Options {
  BatchForm form = BatchForm::plain;
  CsvStyle csvStyle = CsvStyle::commasAndPoints;
  BatchSheet sheet;
  int jobs = 0;  // 0: one for each processor
  std::string values;
  bool valuesGiven = false;
  bool help = false;
};

bool isDigit(char character) { return character >= '0' && character <= '9'; }

Result<int> jobCount(std::string_view text) {
  int count = 0;
  for (char character : text) {
    if (!isDigit(character) || count > kMostJobs) {
      count = 0;
      break;
    }
    count = count * 10 + (character - '0');
  }
  if (count < 1 || count > kMostJobs) {
    return Refusal{translate("--jobs takes a whole number from 1 to {1}, not {2}",
                             {std::to_string(kMostJobs), echoValue(text)})};
  }
  return count;
}

Result<int> mainsFrequency(std::string_view text) {
  if (text == "50") return kMainsHz;
  if (text == "60") return kOtherMainsHz;
  return Refusal{translate("--hz takes 50 or 60, not {1}", {echoValue(text)})};
}

Result<Options> readOptions(const std::vector<std::string>& arguments) {
  Options options;
  bool json = false;
  bool csv = false;
  bool all = false;
  bool hzGiven = false;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    const bool isOption = argument.size() > 1 && argument[0] == '-' && !isDigit(argument[1]);
    if (argument == "--json") {
      json = true;
    } else if (argument == "--csv") {
      csv = true;
    } else if (argument == "--csv=locale") {
      csv = true;
      if (localeDecimalSeparator() == ',') options.csvStyle = CsvStyle::semicolonsAndCommas;
    } else if (argument == "--decimal-comma") {
      options.csvStyle = CsvStyle::semicolonsAndCommas;
    } else if (argument == "--all") {
      all = true;
    } else if (argument == "--sheet") {
      options.sheet.shown = true;
    } else if (argument == "--hz" || argument.starts_with("--hz=")) {
      std::string_view hertz;
      if (argument.size() > 4) {
        hertz = std::string_view(argument).substr(5);
      } else if (index + 1 < arguments.size()) {
        hertz = arguments[++index];
      }
      const Result<int> frequency = mainsFrequency(hertz);
      DALMORET_RETURN_IF_FAILED(frequency);
      options.sheet.settings.frequencyHz = frequency.value();
      hzGiven = true;
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
      return options;
    } else if (argument == "--jobs" || argument.starts_with("--jobs=")) {
      std::string_view count;
      if (argument.size() > 6) {
        count = std::string_view(argument).substr(7);
      } else if (index + 1 < arguments.size()) {
        count = arguments[++index];
      }
      const Result<int> jobs = jobCount(count);
      DALMORET_RETURN_IF_FAILED(jobs);
      options.jobs = jobs.value();
    } else if (isOption) {
      return Refusal{translate("unknown option {1}", {echoValue(argument)})};
    } else {
      options.values += argument;
      options.values += ' ';
      options.valuesGiven = true;
    }
  }
  if (json && csv) return Refusal{translate("choose one of --json and --csv")};
  if (hzGiven && !options.sheet.shown) {
    return Refusal{translate("--hz is for the winding sheet: add --sheet")};
  }
  // JSON and CSV carry every field anyway.
  if (json) {
    options.form = BatchForm::json;
  } else if (csv) {
    options.form = BatchForm::csv;
  } else if (all) {
    options.form = BatchForm::plainWithAll;
  }
  return options;
}

// Computes every line of a block into its results.
void computeBlock(BatchBlock& block, const BatchFormatter& formatter) {
  std::string_view lines = block.lines;
  long lineNumber = block.firstLineNumber;
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    const std::string_view line = lines.substr(0, end);
    lines.remove_prefix(end + 1);
    const long number = lineNumber++;
    if (line.size() <= kLongestLine && isSkippedLine(line)) continue;
    const Result<BatchInputs> inputs =
        line.size() > kLongestLine ? Refusal{translate("the line is longer than {1} characters",
                                                       {std::to_string(kLongestLine)})}
                                   : parseDesignLine(line);
    if (!inputs.ok()) {
      block.messages += kName;
      block.messages +=
          translate("line {1}: {2}; skipped", {std::to_string(number), inputs.refusal()}) + "\n";
      block.refusedAny = true;
      continue;
    }
    const BatchDesign design = computeBatchDesign(inputs.value());
    block.output.append(formatter.separator());
    formatter.write(design, block.output);
    ++block.designs;
    block.stoppedAny = block.stoppedAny || design.stopped();
  }
}

// Cuts the input into lines and hands them to the pipeline in blocks. A line
// feed, a carriage return or both together end a line. Of a long line only
// enough is kept to know that it is too long.
class LineCutter {
 public:
  explicit LineCutter(BatchPipeline& blocks) : pipeline(blocks) { startBlock(); }

  // False once the output failed.
  bool add(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      if (afterCarriageReturn) {
        afterCarriageReturn = false;
        if (bytes[at] == '\n') {
          ++at;
          continue;
        }
      }
      std::size_t end = at;
      while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
      const std::string_view piece = bytes.substr(at, end - at);
      const std::size_t room = kLongestLine + 1 - partial.size();
      if (end == bytes.size()) {
        partial.append(piece.substr(0, room));
        break;
      }
      if (partial.empty()) {
        block->lines.append(piece.substr(0, room));
      } else {
        partial.append(piece.substr(0, room));
        block->lines += partial;
        partial.clear();
      }
      afterCarriageReturn = bytes[end] == '\r';
      at = end + 1;
      if (!endLine()) return false;
    }
    return true;
  }

  // The end of the input ends its last line.
  bool finishLastLine() {
    if (partial.empty()) return true;
    block->lines += partial;
    partial.clear();
    return endLine();
  }

  // Hands over the lines gathered so far, before the input is waited for.
  bool handOver() {
    if (block->lineCount == 0) return true;
    return submit(false);
  }

 private:
  bool endLine() {
    block->lines += '\n';
    ++block->lineCount;
    ++nextLineNumber;
    if (block->lineCount >= kBlockLines || block->lines.size() >= kBlockBytes) return submit(true);
    return true;
  }

  bool submit(bool full) {
    if (!pipeline.submit(full)) return false;
    startBlock();
    return true;
  }

  void startBlock() {
    block = &pipeline.nextBlock();
    block->firstLineNumber = nextLineNumber;
  }

  BatchPipeline& pipeline;
  BatchBlock* block = nullptr;
  long nextLineNumber = 1;
  std::string partial;  // the start of a line the input has not ended yet
  bool afterCarriageReturn = false;
};

std::string systemMessage(int error) { return std::strerror(error); }

int run(const std::vector<std::string>& arguments, int input, int output, std::ostream& errors) {
  const Result<Options> parsed = readOptions(arguments);
  if (!parsed.ok()) {
    errors << kName << parsed.refusal() << "\n" << translate(kShortUsage);
    return exitCode(ExitStatus::usage);
  }
  const Options& options = parsed.value();
  auto failedWrite = [&](int error) {
    errors << kName << translate("the results could not be written: {1}", {systemMessage(error)})
           << "\n";
    return exitCode(ExitStatus::failure);
  };
  if (options.help) {
    const int error = writeAll(output, translate(kUsage));
    return error == 0 ? exitCode(ExitStatus::success) : failedWrite(error);
  }

  const BatchFormatter formatter(options.form, options.sheet, options.csvStyle);
  if (options.valuesGiven) {
    const Result<BatchInputs> inputs = parseDesignLine(options.values);
    if (!inputs.ok()) {
      errors << kName << inputs.refusal() << "\n" << translate(kShortUsage);
      return exitCode(ExitStatus::usage);
    }
    const BatchDesign design = computeBatchDesign(inputs.value());
    OutputBuffer buffer;
    buffer.append(formatter.header());
    formatter.write(design, buffer);
    const int error = writeAll(output, buffer.view());
    if (error != 0) return failedWrite(error);
    return exitCode(design.stopped() ? ExitStatus::failure : ExitStatus::success);
  }

  if (isTerminal(input)) errors << kName << translate(kTerminalHint) << std::flush;
  int writeError = writeAll(output, formatter.header());
  if (writeError != 0) return failedWrite(writeError);

  bool printedAny = false;
  bool refusedAny = false;
  bool stoppedAny = false;
  auto deliver = [&](BatchBlock& block) {
    if (!block.messages.empty()) errors << block.messages << std::flush;
    refusedAny = refusedAny || block.refusedAny;
    stoppedAny = stoppedAny || block.stoppedAny;
    std::string_view bytes = block.output.view();
    // No separator before the first design of all.
    if (!printedAny && block.designs > 0) bytes.remove_prefix(formatter.separator().size());
    printedAny = printedAny || block.designs > 0;
    writeError = writeAll(output, bytes);
    return writeError == 0;
  };
  const int jobs = std::min(options.jobs > 0 ? options.jobs : availableProcessors(), kMostJobs);
  BatchPipeline pipeline(
      jobs > 1 ? jobs : 0, [&](BatchBlock& block) { computeBlock(block, formatter); }, deliver);
  LineCutter cutter(pipeline);

  int readError = 0;
  std::vector<char> chunk(kReadSize);
  bool writing = true;
  for (;;) {
    // Every result so far is out before a read that may wait for the user.
    if (!inputReady(input)) writing = cutter.handOver() && pipeline.finish();
    if (!writing) break;
    const ReadOutcome read = readSome(input, chunk.data(), chunk.size());
    if (read.error != 0) {
      readError = read.error;
      break;
    }
    if (read.count == 0) {
      writing = cutter.finishLastLine();
      break;
    }
    writing = cutter.add(std::string_view(chunk.data(), read.count));
    if (!writing) break;
  }
  if (writing) writing = cutter.handOver() && pipeline.finish();

  if (!writing) failedWrite(writeError);
  if (readError != 0) {
    errors << kName
           << translate("standard input could not be read: {1}", {systemMessage(readError)})
           << "\n";
  }
  if (refusedAny) return exitCode(ExitStatus::usage);
  return exitCode(stoppedAny || !writing || readError != 0 ? ExitStatus::failure
                                                           : ExitStatus::success);
}

}  // namespace

int runBatchCalculator(const std::vector<std::string>& arguments, int input, int output,
                       std::ostream& errors) {
  try {
    return run(arguments, input, output, errors);
  } catch (const std::bad_alloc&) {
    errors << kName << translate("out of memory") << "\n";
    return exitCode(ExitStatus::failure);
  }
}

}  // namespace dalmoret
