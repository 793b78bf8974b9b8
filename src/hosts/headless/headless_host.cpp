// SPDX-License-Identifier: MIT
#include "hosts/headless/headless_host.hpp"

#include <filesystem>
#include <iostream>
#include <new>
#include <system_error>
#include <utility>

#include "hosts/common/run_end.hpp"
#include "hosts/headless/png_file.hpp"
#include "hosts/host_keys/host_keys.hpp"
#include "runtime/printable.hpp"
#include "runtime/run_error.hpp"
#include "runtime/translation.hpp"

namespace dalmoret {

// Runs the program without a display: script items stand in for the keyboard and PNG files for the
// screen. runHeadless checks the options and, where it can, the script before it changes the
// working directory or creates the shot directory. It then hands a HeadlessHost to the program,
// whose polls draw items from the script. A poll that cannot go on throws ProgramEnd through
// endRun, which unwinds to the runner or, failing that, to runHeadless. The last screen is written
// before finishRun gives the closing output and the status.
HeadlessHost::HeadlessHost(KeyScriptReader items, std::optional<std::string> directory)
    : script(std::move(items)), shotDir(std::move(directory)) {}

void HeadlessHost::endRun(ExitStatus status, std::string report) {
  ended = true;
  throw ProgramEnd{status, std::move(report)};
}

std::string HeadlessHost::pollKey(const ScreenView& screen) {
  polledScreen = screen;
  if (idlePollsLeft > 0) {
    --idlePollsLeft;
    return {};
  }
  for (;;) {
    const Result<std::optional<ScriptItem>> next = script.next();
    if (!next.ok()) {
      if (next.systemFailed()) {
        endRun(ExitStatus::failure, "dalmoret: cannot read the key script: " + next.refusal());
      }
      endRun(ExitStatus::usage, "dalmoret: " + next.refusal());
    }
    if (!next.value()) endRun(kScriptUsedUpStatus, "key script ended");
    const ScriptItem& item = *next.value();
    switch (item.kind) {
      case ScriptItemKind::key:
        if (const HostAction action = hostActionOf(item.key, Clipboard::none);
            action != HostAction::none) {
          takeHostKey(action, screen);
          return {};
        }
        return item.key;
      case ScriptItemKind::shot:
        if (shotDir) {
          const Result<Done> written =
              writeScreenPng(screen, *shotDir + "/" + item.shotName + ".png");
          if (!written.ok()) endRun(ExitStatus::failure, "dalmoret: " + written.refusal());
        }
        return {};
      case ScriptItemKind::idle:
        // This poll is the first of the idle ones; {idle 0} takes none.
        if (item.idlePolls == 0) continue;
        idlePollsLeft = item.idlePolls - 1;
        return {};
    }
  }
}

void HeadlessHost::beep() { ++beeps; }

// A script is not watched by anyone at a desktop: the sheet is saved, never
// opened.
void HeadlessHost::takeHostKey(HostAction action, const ScreenView& screen) {
  const Result<std::string> outcome = action == HostAction::saveSheet
                                          ? saveDesignSheet(shownDesign, Opening::none)
                                          : saveScreenPicture(screen);
  if (notes != nullptr) *notes << "dalmoret: " << hostActionNote(action, outcome) << "\n";
}

namespace {

const char* const kHeadlessUsage =
    "usage: dalmoret --headless (--keys SCRIPT | --keys-file FILE) [--shots DIR] [--pictures "
    "DIR]\n";

const char* const kHeadlessHelp =
    "\n"
    "Runs the program with keys from a script instead of a keyboard.\n"
    "  --keys SCRIPT     the script itself\n"
    "  --keys-file FILE  the script from a plain file or a pipe; a named pipe is\n"
    "                    waited on until a writer opens it\n"
    "  --shots DIR       write each {shot NAME} as DIR/NAME.png and the last screen\n"
    "                    as DIR/end.png\n"
    "  --pictures DIR    read the picture files from DIR\n"
    "\n"
    "Every character of the script is a key; line breaks are ignored. Braced names\n"
    "give the others: {Enter} {Backspace} {Esc} {Tab} {Space} {{} {F1}-{F10} {Home}\n"
    "{End} {Up} {Down} {Left} {Right} {PgUp} {PgDn} {Ins} {Del}. {shot NAME} writes\n"
    "a shot, {idle N} lets N polls (at most 1000000) see no key.\n"
    "\n"
    "As in the window and the terminal, {F2} saves the printable sheet of the last\n"
    "design shown in the documents folder and {F3} a PNG of the screen in the\n"
    "pictures folder, never over a file that is there; each says so on standard\n"
    "error. Neither key reaches the program.\n"
    "\n"
    "DIR/end.png is written however a run ends once it has begun: at the closing\n"
    "screen, after \"No es CGA\", when the script runs out, is found bad or cannot\n"
    "be read as it goes, or when a shot fails. It is not written without --shots,\n"
    "when DIR cannot be written, when the run never began (a usage error, a script\n"
    "found bad before the run, a file or directory that cannot be used), or when a\n"
    "signal such as Ctrl+C ends the program.\n"
    "\n"
    "Exit status: the program's own (0 after the closing screen, 1 after \"No es\n"
    "CGA\"), 1 when a file, directory or standard output cannot be used, 2 for a\n"
    "usage error or a bad key script, 3 when the script ran out before the program\n"
    "ended.\n";

// Puts the working directory back when the run is over, so a run inside a
// test leaves the test's directory as it was.
class WorkingDirectoryKeeper {
 public:
  WorkingDirectoryKeeper() : saved(std::filesystem::current_path(error)) {}
  ~WorkingDirectoryKeeper() {
    // Nothing is restored when the starting directory could not be found out. The overload with an
    // error code is used because a destructor must not throw.
    if (!error) std::filesystem::current_path(saved, error);
  }
  WorkingDirectoryKeeper(const WorkingDirectoryKeeper&) = delete;
  WorkingDirectoryKeeper& operator=(const WorkingDirectoryKeeper&) = delete;

 private:
  // Must stay declared before `saved`: members are initialised in this order, and current_path
  // writes to `error` while `saved` is being initialised.
  std::error_code error;
  std::filesystem::path saved;
};

}  // namespace

int runHeadless(const HeadlessOptions& options, const std::string& defaultPictureDir,
                ProgramRunner runProgram, std::ostream& out, std::ostream& err) try {
  if (!options.refusal.empty()) {
    err << "dalmoret: " << options.refusal << "\n" << kHeadlessUsage;
    return exitCode(ExitStatus::usage);
  }
  if (options.help) {
    return writeStandardOutput(std::string(kHeadlessUsage) + kHeadlessHelp,
                               exitCode(ExitStatus::success), out, err);
  }

  Result<KeyScriptSource> source = options.keys
                                       ? Result<KeyScriptSource>(KeyScriptSource(*options.keys))
                                       : KeyScriptSource::open(*options.keysFile);
  const std::string scriptName = printableText(options.keysFile.value_or(""));
  if (!source.ok()) {
    if (source.systemFailed()) {
      err << "dalmoret: "
          << translate("cannot read the key script {1}: {2}", {scriptName, source.refusal()})
          << "\n";
      return exitCode(ExitStatus::failure);
    }
    err << "dalmoret: "
        << translate("the key script {1} is {2}; give a plain file or a pipe",
                     {scriptName, translate(source.refusal().c_str())})
        << "\n";
    return exitCode(ExitStatus::usage);
  }
  KeyScriptReader script(std::move(source).value());
  // A script that can be read twice is checked whole before the run, so a
  // bad one changes nothing; one from a pipe is checked as it is read.
  if (script.canRewind()) {
    const Result<Done> checked = script.check();
    if (!checked.ok() && checked.systemFailed()) {
      err << "dalmoret: "
          << translate("cannot read the key script {1}: {2}", {scriptName, checked.refusal()})
          << "\n";
      return exitCode(ExitStatus::failure);
    }
    if (!checked.ok()) {
      err << "dalmoret: " << checked.refusal() << "\n";
      return exitCode(ExitStatus::usage);
    }
  }

  // Relative paths name places from where the user started, not from the
  // picture directory the program runs in.
  std::error_code error;
  std::filesystem::path shotPath;
  if (options.shotDir) {
    shotPath = std::filesystem::absolute(*options.shotDir, error);
    if (error) {
      err << "dalmoret: "
          << translate("cannot use the shot directory {1}: {2}",
                       {printableText(*options.shotDir), error.message()})
          << "\n";
      return exitCode(ExitStatus::failure);
    }
  }

  WorkingDirectoryKeeper keeper;
  const std::string pictureDir = options.pictureDir.value_or(defaultPictureDir);
  if (const Result<Done> entered = enterPictureDirectory(pictureDir); !entered.ok()) {
    err << "dalmoret: " << entered.refusal() << "\n";
    return exitCode(ExitStatus::failure);
  }

  // Created last, once every option has passed.
  std::optional<std::string> shotDir;
  if (options.shotDir) {
    std::filesystem::create_directories(shotPath, error);
    if (error || !std::filesystem::is_directory(shotPath)) {
      err << "dalmoret: "
          << translate("cannot use the shot directory {1}: {2}",
                       {printableText(*options.shotDir),
                        error ? error.message() : translate("not a directory")})
          << "\n";
      return exitCode(ExitStatus::failure);
    }
    shotDir = shotPath.string();
  }

  HeadlessHost host(std::move(script), shotDir);
  host.reportNotesTo(err);
  ProgramOutcome outcome;
  {
    HostInstallation installation(host);
    try {
      outcome = runProgram(host);
    } catch (const ProgramEnd& end) {
      // A run the program ends comes back as its outcome; a poll that
      // ended it unwinds to here when the runner does not catch it.
      if (!host.endedTheRun()) throw;
      outcome.status = exitCode(end.status);
      outcome.report = end.report;
    }
  }
  // The last screen as a shot, however the run ended (the script used up or
  // found bad, a shot that failed), before what the run leaves on the
  // streams. A runner that let the host's end through left no screen in the
  // outcome; the host's last poll saw it.
  bool shotFailed = false;
  const ScreenView& last =
      outcome.finalScreen.pixels != nullptr ? outcome.finalScreen : host.lastScreen();
  if (shotDir && last.pixels != nullptr) {
    const Result<Done> written =
        writeScreenPng(last, *shotDir + "/" + std::string(kEndShotName) + ".png");
    if (!written.ok()) {
      err << "dalmoret: " << written.refusal() << "\n";
      shotFailed = true;
    }
  }
  const int status =
      finishRun(outcome, host.endedTheRun() ? RunEnder::host : RunEnder::program, out, err);
  return shotFailed && status == exitCode(ExitStatus::success) ? exitCode(ExitStatus::failure)
                                                               : status;
} catch (const std::bad_alloc&) {
  err << "dalmoret: " << translate("out of memory") << "\n";
  return exitCode(ExitStatus::failure);
}

int runHeadless(const HeadlessOptions& options, const std::string& defaultPictureDir,
                ProgramRunner runProgram) {
  return runHeadless(options, defaultPictureDir, runProgram, std::cout, std::cerr);
}

}  // namespace dalmoret
