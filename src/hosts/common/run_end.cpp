#include "hosts/common/run_end.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "hosts/common/closing_lines.hpp"
#include "runtime/printable.hpp"
#include "runtime/run_error.hpp"

namespace dalmoret {

Result<Done> enterPictureDirectory(const std::string& directory) {
  if (directory.empty() || ::chdir(directory.c_str()) == 0) return Done{};
  return Refusal{"cannot enter the picture directory " + printableText(directory) + ": " +
                 std::strerror(errno)};
}

RunEnd runEndOf(const ProgramOutcome& outcome, RunEnder ender) {
  RunEnd end;
  end.status = outcome.status;
  const ScreenView& screen = outcome.finalScreen;
  if (ender == RunEnder::program && !screen.graphics && screen.cells != nullptr) {
    end.closingLines = closingScreenLines(screen);
  }
  if (outcome.report.empty()) return end;
  end.report = outcome.report;
  if (ender == RunEnder::host && outcome.errorShown != 0) {
    end.report +=
        " on the error screen of " + runErrorSummary(outcome.errorShown, outcome.errorFile);
  }
  if (end.report.back() != '\n') end.report += '\n';
  return end;
}

int finishRun(const ProgramOutcome& outcome, RunEnder ender, std::ostream& out, std::ostream& err) {
  const RunEnd end = runEndOf(outcome, ender);
  out << end.closingLines << std::flush;
  err << end.report << std::flush;
  return end.status;
}

}  // namespace dalmoret
