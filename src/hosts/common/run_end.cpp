// SPDX-License-Identifier: MIT
#include "hosts/common/run_end.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "hosts/common/closing_lines.hpp"
#include "runtime/exit_status.hpp"
#include "runtime/printable.hpp"
#include "runtime/run_error.hpp"
#include "runtime/translation.hpp"

namespace dalmoret {

// Moves the process into the picture directory before a run and turns the run's outcome into
// output after it. finishRun has runEndOf compose the texts and the status, then writes the
// closing lines to standard output and after them the report to standard error. A failed write on
// either stream turns a success status into failure and leaves any other status as it is.
Result<Done> enterPictureDirectory(const std::string& directory) {
  if (directory.empty() || ::chdir(directory.c_str()) == 0) return Done{};
  return Refusal{translate("cannot enter the picture directory {1}: {2}",
                           {printableText(directory), std::strerror(errno)})};
}

RunEnd runEndOf(const ProgramOutcome& outcome, RunEnder ender) {
  RunEnd end;
  end.status = outcome.status;
  const ScreenView& screen = outcome.finalScreen;
  // An outcome may carry no screen, and closingScreenLines reads the cells without checking them
  // for null.
  if (ender == RunEnder::program && !screen.graphics && screen.cells != nullptr) {
    end.closingLines = closingScreenLines(screen);
  }
  if (outcome.report.empty()) return end;
  end.report = outcome.report;
  if (ender == RunEnder::host && outcome.errorShown != 0) {
    end.report +=
        " on the error screen of " + runErrorSummary(outcome.errorShown, outcome.errorFile);
  }
  // back() needs a non-empty string; the early return above sees to that.
  if (end.report.back() != '\n') end.report += '\n';
  return end;
}

namespace {

// Writes and flushes `text`: why it failed, or empty when it did not.
std::string writeAndFlush(std::ostream& stream, std::string_view text) {
  // Cleared first, so that a stale value from an earlier call is not given as the reason. A stream
  // that fails without setting errno gets the general text.
  errno = 0;
  stream << text << std::flush;
  if (stream.good()) return {};
  return errno != 0 ? std::strerror(errno) : "the write failed";
}

int failedStatus(int status) {
  return status == exitCode(ExitStatus::success) ? exitCode(ExitStatus::failure) : status;
}

}  // namespace

int writeStandardOutput(std::string_view text, int status, std::ostream& out, std::ostream& err) {
  const std::string failure = writeAndFlush(out, text);
  if (failure.empty()) return status;
  err << "dalmoret: " << translate("cannot write to standard output: {1}", {failure}) << "\n"
      << std::flush;
  return failedStatus(status);
}

int finishRun(const ProgramOutcome& outcome, RunEnder ender, std::ostream& out, std::ostream& err) {
  const RunEnd end = runEndOf(outcome, ender);
  const int status = writeStandardOutput(end.closingLines, end.status, out, err);
  // Standard error cannot tell of its own failure; the status does.
  if (!writeAndFlush(err, end.report).empty()) return failedStatus(status);
  return status;
}

}  // namespace dalmoret
