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
#include "batch/batch_line.hpp"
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
    "with # are skipped, and so are a byte-order mark and a first line of column\n"
    "names (no digit in it). Cells in double quotes, separators after the last and\n"
    "exponents (1e-04) are read. A line or a value that could be read two ways\n"
    "(12 1,5; 230 12 ,5; 1.000) is refused with both readings. A refused line is\n"
    "reported on standard error with its line number.\n"
    "\n"
    "  --json            one JSON object per line instead of the two result\n"
    "                    screens: its \"line\", the design, or why it was \"refused\"\n"
    "  --csv             a header row, then one row per line: its line, every field\n"
    "                    of the record, the error number and message, and why it\n"
    "                    was refused\n"
    "  --decimal-comma   with --csv: semicolons between the fields and decimal\n"
    "                    commas, as a Spanish spreadsheet reads them; the plain\n"
    "                    form's figures and notes with decimal commas too\n"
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

// Computes every line of a block into its results. JSON and CSV give every
// line that holds a design a row, a refused one too; the plain form reports
// a refused line on standard error only. `reading`: whether the lines' typed
// values are read too, for the winding sheet.
void computeBlock(BatchBlock& block, const BatchFormatter& formatter, LineReading reading) {
  std::string_view lines = block.lines;
  long lineNumber = block.firstLineNumber;
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    const std::string_view line = lines.substr(0, end);
    lines.remove_prefix(end + 1);
    const long number = lineNumber++;
    if (number == block.columnNamesLine) {
      block.messages += kName;
      block.messages += translate("line {1}: column names, skipped", {std::to_string(number)});
      block.messages += '\n';
      continue;
    }
    if (line.size() <= kLongestLine && isSkippedLine(line)) continue;
    const Result<BatchInputs> inputs =
        line.size() > kLongestLine ? Refusal{translate("the line is longer than {1} characters",
                                                       {std::to_string(kLongestLine)})}
                                   : parseDesignLine(line, reading);
    if (!inputs.ok()) {
      block.messages += kName;
      if (formatter.writesRefusals()) {
        block.messages += translate("line {1}: {2}", {std::to_string(number), inputs.refusal()});
        formatter.writeRefused(number, inputs.refusal(), block.output);
        ++block.designs;
      } else {
        block.messages +=
            translate("line {1}: {2}; skipped", {std::to_string(number), inputs.refusal()});
      }
      block.messages += '\n';
      block.refusedAny = true;
      continue;
    }
    const BatchDesign design = computeBatchDesign(inputs.value());
    block.output.append(formatter.separator());
    formatter.write(design, number, block.output);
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
    // A byte-order mark before the first line is no part of it, even when
    // the reads cut it.
    while (byteOrderMarkRead < kByteOrderMark.size() && at < bytes.size()) {
      if (bytes[at] != kByteOrderMark[byteOrderMarkRead]) {
        partial.append(kByteOrderMark.substr(0, byteOrderMarkRead));
        byteOrderMarkRead = kByteOrderMark.size();
        break;
      }
      ++byteOrderMarkRead;
      ++at;
    }
    // Lines ended by line feeds alone are taken a run at a time.
    const bool feedsAlone = std::memchr(bytes.data() + at, '\r', bytes.size() - at) == nullptr;
    while (at < bytes.size()) {
      if (feedsAlone && partial.empty() && !afterCarriageReturn && dataLineSeen) {
        if (!addRunsOfLines(bytes, at)) return false;
        if (at == bytes.size()) break;
      }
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
    if (byteOrderMarkRead < kByteOrderMark.size()) {
      partial.append(kByteOrderMark.substr(0, byteOrderMarkRead));
    }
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
  // From `at`, the whole lines of at most kLongestLine bytes, each ended by
  // a line feed, copied into the blocks a run at a time, each block handed
  // over once full as endLine hands it over; `at` ends after the last line
  // taken, before a longer one or the start of an unfinished one.
  bool addRunsOfLines(std::string_view bytes, std::size_t& at) {
    for (;;) {
      const std::size_t runStart = at;
      std::size_t lines = 0;
      while (block->lineCount + lines < kBlockLines &&
             block->lines.size() + (at - runStart) < kBlockBytes) {
        const void* const feed = std::memchr(bytes.data() + at, '\n', bytes.size() - at);
        if (feed == nullptr) break;
        const auto end = static_cast<std::size_t>(static_cast<const char*>(feed) - bytes.data());
        if (end - at > kLongestLine) break;
        at = end + 1;
        ++lines;
      }
      block->lines.append(bytes.substr(runStart, at - runStart));
      block->lineCount += lines;
      nextLineNumber += static_cast<long>(lines);
      if (block->lineCount < kBlockLines && block->lines.size() < kBlockBytes) return true;
      if (!submit(true)) return false;
    }
  }

  bool endLine() {
    // The first line that is neither blank nor a comment, when it has no
    // digit, names the columns of a spreadsheet.
    if (!dataLineSeen) {
      const std::string_view lines = block->lines;
      const std::size_t lastEnd = lines.rfind('\n');
      const std::string_view line = lastEnd == lines.npos ? lines : lines.substr(lastEnd + 1);
      if (line.size() > kLongestLine || !isSkippedLine(line)) {
        dataLineSeen = true;
        if (line.size() <= kLongestLine && line.find_first_of("0123456789") == line.npos) {
          block->columnNamesLine = nextLineNumber;
        }
      }
    }
    block->lines += '\n';
    ++block->lineCount;
    ++nextLineNumber;
    if (block->lineCount >= kBlockLines || block->lines.size() >= kBlockBytes) return submit(true);
    return true;
  }

  // `full` tells the pipeline whether the block reached a limit or is handed over early. After a
  // successful submit `block` must move on to the next one before another line is added.
  bool submit(bool full) {
    if (!pipeline.submit(full)) return false;
    startBlock();
    return true;
  }

  // Sets only the number of the first line, so the pipeline must give the block without lines.
  // Numbers run on across blocks: after a first block of 1024 lines the next starts at 1025.
  void startBlock() {
    block = &pipeline.nextBlock();
    block->firstLineNumber = nextLineNumber;
  }

  BatchPipeline& pipeline;
  BatchBlock* block = nullptr;
  long nextLineNumber = 1;
  std::string partial;  // the start of a line the input has not ended yet
  bool afterCarriageReturn = false;
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::size_t byteOrderMarkRead = 0;  // its bytes so far; its size once past it
  bool dataLineSeen = false;
};

int run(const CalcOptions& options, int input, int output, std::ostream& errors) {
  if (!options.refusal.empty()) {
    errors << kName << options.refusal << "\n" << translate(kShortUsage);
    return exitCode(ExitStatus::usage);
  }
  auto failedWrite = [&](const Result<Done>& written) {
    errors << kName << translate("the results could not be written: {1}", {written.refusal()})
           << "\n";
    return exitCode(ExitStatus::failure);
  };
  if (options.help) {
    const Result<Done> written = writeAll(output, translate(kUsage));
    return written.ok() ? exitCode(ExitStatus::success) : failedWrite(written);
  }

  const BatchFormatter formatter(options.form, options.sheet, options.csvStyle);
  if (options.design) {
    const BatchDesign design = computeBatchDesign(*options.design);
    OutputBuffer buffer;
    buffer.append(formatter.header());
    formatter.write(design, 0, buffer);
    const Result<Done> written = writeAll(output, buffer.view());
    if (!written.ok()) return failedWrite(written);
    return exitCode(design.stopped() ? ExitStatus::failure : ExitStatus::success);
  }

  if (isTerminal(input)) errors << kName << translate(kTerminalHint) << std::flush;
  enlargePipe(output);
  Result<Done> written = writeAll(output, formatter.header());
  if (!written.ok()) return failedWrite(written);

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
    written = writeAll(output, bytes);
    return written.ok();
  };
  const int jobs =
      std::min(options.jobs > 0 ? options.jobs : availableProcessors(), kMostBatchJobs);
  const LineReading reading =
      options.sheet.shown ? LineReading::singlesAndTyped : LineReading::singles;
  BatchPipeline pipeline(
      jobs > 1 ? jobs : 0, [&](BatchBlock& block) { computeBlock(block, formatter, reading); },
      deliver);
  LineCutter cutter(pipeline);

  std::string readFailure;  // empty while standard input reads
  std::vector<char> chunk(kReadSize);
  bool writing = true;
  for (;;) {
    // Every result so far is out before a read that may wait for the user.
    if (!inputReady(input)) writing = cutter.handOver() && pipeline.finish();
    if (!writing) break;
    const Result<std::size_t> read = readSome(input, chunk.data(), chunk.size());
    if (!read.ok()) {
      readFailure = read.refusal();
      break;
    }
    if (read.value() == 0) {
      writing = cutter.finishLastLine();
      break;
    }
    writing = cutter.add(std::string_view(chunk.data(), read.value()));
    if (!writing) break;
  }
  if (writing) writing = cutter.handOver() && pipeline.finish();

  // Delivery stops only when a write fails.
  if (!writing && !written.ok()) failedWrite(written);
  if (!readFailure.empty()) {
    errors << kName << translate("standard input could not be read: {1}", {readFailure}) << "\n";
  }
  if (refusedAny) return exitCode(ExitStatus::usage);
  return exitCode(stoppedAny || !writing || !readFailure.empty() ? ExitStatus::failure
                                                                 : ExitStatus::success);
}

}  // namespace

int runBatchCalculator(const CalcOptions& options, int input, int output, std::ostream& errors) {
  try {
    return run(options, input, output, errors);
  } catch (const std::bad_alloc&) {
    errors << kName << translate("out of memory") << "\n";
    return exitCode(ExitStatus::failure);
  }
}

}  // namespace dalmoret
