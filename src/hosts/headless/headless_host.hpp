// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "hosts/headless/key_script_reader.hpp"
#include "hosts/host_keys/host_keys.hpp"
#include "runtime/exit_status.hpp"

namespace dalmoret {

// The options of `dalmoret --headless`, as the command line reads them.
struct HeadlessOptions {
  bool help = false;                      // --help: the usage, nothing run
  std::optional<std::string> keys;        // --keys SCRIPT
  std::optional<std::string> keysFile;    // --keys-file FILE
  std::optional<std::string> shotDir;     // --shots DIR
  std::optional<std::string> pictureDir;  // --pictures DIR
  // The command line's refusal of these options, said with the headless
  // usage; empty when they were accepted.
  std::string refusal;

  bool operator==(const HeadlessOptions&) const = default;
};

// `dalmoret --headless ...`: runs the program with keys from a script and the
// screen written as PNG shots. `defaultPictureDir` is where the picture files
// are when --pictures is not given. Returns the exit status.
int runHeadless(const HeadlessOptions& options, const std::string& defaultPictureDir,
                ProgramRunner runProgram);

// The same with its own output streams. Exit status: the program's own when
// it ended by itself (0 after the closing screen, 1 after "No es CGA"), 1 when
// a file or directory could not be used or memory ran out, 2 for a usage
// error or a bad key script, 3 when the program polled after the script was
// used up. The working directory is restored before it returns.
int runHeadless(const HeadlessOptions& options, const std::string& defaultPictureDir,
                ProgramRunner runProgram, std::ostream& out, std::ostream& err);

// The host of a headless run: each poll takes the next item of the script.
// When a poll cannot go on (the script used up or faulty, a shot that cannot
// be written) it ends the run by throwing ProgramEnd with the exit status and
// a report, and endedTheRun() tells so afterwards.
class HeadlessHost final : public Host {
 public:
  // Status of ProgramEnd when the script is used up.
  static constexpr ExitStatus kScriptUsedUpStatus = ExitStatus::scriptEnded;

  // Shots go to `shotDir`; without one, shots are skipped (their polls still
  // see no key).
  HeadlessHost(KeyScriptReader script, std::optional<std::string> shotDir);

  std::string pollKey(const ScreenView& screen) override;
  void beep() override;
  void designShown(const TypedDesign& design) override { shownDesign = design; }

  // Where the notes of the host's own keys go (F2 saves the sheet, F3 a
  // picture of the screen), one line each; without this they go nowhere.
  void reportNotesTo(std::ostream& stream) { notes = &stream; }

  int beepCount() const { return beeps; }
  bool endedTheRun() const { return ended; }
  // The screen of the last poll.
  const ScreenView& lastScreen() const { return polledScreen; }

 private:
  [[noreturn]] void endRun(ExitStatus status, std::string report);
  void takeHostKey(HostAction action, const ScreenView& screen);

  KeyScriptReader script;
  std::optional<std::string> shotDir;
  std::int64_t idlePollsLeft = 0;
  int beeps = 0;
  bool ended = false;
  ScreenView polledScreen;
  std::optional<TypedDesign> shownDesign;
  std::ostream* notes = nullptr;
};

}  // namespace dalmoret
