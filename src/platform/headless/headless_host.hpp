#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/key_script.hpp"
#include "platform/host.hpp"

namespace dalmoret {

// `dalmoret --headless ...`: runs the program with keys from a script and the
// screen written as PNG shots. `arguments` are those after "--headless";
// `defaultPictureDir` is where the picture files are when --pictures is not
// given. Returns the exit status.
int runHeadless(const std::vector<std::string>& arguments, const std::string& defaultPictureDir,
                ProgramRunner runProgram);

// The same with its own output streams. Exit status: the program's own when
// it ended by itself, 1 when a file or directory could not be used, 2 for a
// usage error or a bad key script, 3 when the program polled after the script
// was used up. The working directory is restored before it returns.
int runHeadless(const std::vector<std::string>& arguments, const std::string& defaultPictureDir,
                ProgramRunner runProgram, std::ostream& out, std::ostream& err);

// The host of a headless run: each poll takes the next item of the script.
// Polling past the end throws KeyScriptEnded; a shot that cannot be written
// throws ShotNotWritten. Neither derives from std::exception, so they pass
// through the program's own handlers to runHeadless.
class HeadlessHost final : public Host {
 public:
  // Shots go to `shotDir`; without one, shots are skipped (their polls still
  // see no key).
  HeadlessHost(std::vector<ScriptItem> script, std::optional<std::string> shotDir);

  std::string pollKey(const ScreenView& screen) override;
  void beep() override;

  int beepCount() const { return beeps; }
  // Items not yet taken, an idle still running counting as one.
  std::size_t itemsLeft() const;

 private:
  std::vector<ScriptItem> script;
  std::optional<std::string> shotDir;
  std::size_t nextItem = 0;
  std::int64_t idlePollsLeft = 0;
  int beeps = 0;
};

struct KeyScriptEnded {};
struct ShotNotWritten {
  std::string message;
};

}  // namespace dalmoret
