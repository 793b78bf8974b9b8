// SPDX-License-Identifier: MIT
#pragma once

// The start and end of a run, by one rule for every host.
//
// Start: the program reads its picture files from the working directory, so
// the host enters the picture directory first. When it cannot, the run does
// not start: the host says why on standard error and ends with
// ExitStatus::failure.
//
// End: a run the program ended (the closing screen, "No es CGA", a failure
// inside the error trap) leaves what a console would have kept: the lines of
// the text screen on standard output, then the program's report, if any, on
// standard error. A run the host ended (the key script used up, Ctrl+C, the
// terminal hung up, the window closed) leaves only the host's report, naming
// the error screen that was showing, if one was. The exit status is the
// program's or the host's.
//
// Where hosts differ on purpose: the headless host also writes the last
// screen as end.png, since its screens exist only as shots; the window and
// the terminal show the last screen before they close, since the user looks
// at them; the page shows the closing lines and the report on the page and
// offers to start again, since a page has no standard streams and no exit.

#include <iosfwd>
#include <string>
#include <string_view>

#include "host/host.hpp"
#include "runtime/exit_status.hpp"
#include "runtime/result.hpp"

namespace dalmoret {

// Enters `directory`; an empty name leaves the working directory as it is.
// The refusal is a sentence for standard error, without the program's name.
Result<Done> enterPictureDirectory(const std::string& directory);

enum class RunEnder { program, host };

// What a run leaves behind: text for standard output and for standard error
// (each empty, or whole lines), and the exit status.
struct RunEnd {
  std::string closingLines;
  std::string report;
  int status = exitCode(ExitStatus::success);
};

RunEnd runEndOf(const ProgramOutcome& outcome, RunEnder ender);

// Writes runEndOf(outcome, ender) to the streams and returns its status,
// checked as writeStandardOutput does; a report that cannot be written to
// `err` turns success into ExitStatus::failure as well.
int finishRun(const ProgramOutcome& outcome, RunEnder ender, std::ostream& out, std::ostream& err);

// Writes `text` to `out` and flushes it. When that fails (a full disk, a
// closed descriptor), says so on `err`, where that still works, and returns
// ExitStatus::failure in place of a successful `status`; else `status`.
int writeStandardOutput(std::string_view text, int status, std::ostream& out, std::ostream& err);

}  // namespace dalmoret
