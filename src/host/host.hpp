// SPDX-License-Identifier: MIT
#pragma once

// The host boundary: the one interface with virtual operations. A host shows
// the screen, delivers keys and sounds the bell; it knows nothing of the
// program. The screen layer hands it a ScreenView whenever it needs the host,
// and the program's last screen comes back in its ProgramOutcome.

#include <array>
#include <cstdint>
#include <string>

namespace dalmoret {

constexpr int kScreenWidthPx = 320;
constexpr int kScreenHeightPx = 200;
constexpr int kTextRows = 25;
constexpr int kMaxTextColumns = 80;

struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  bool operator==(const Rgb&) const = default;
};

// What is on the screen right now. Pointers stay valid for the whole run.
struct ScreenView {
  // true: the 320x200 four-colour graphics screen; false: the text screen.
  bool graphics = true;
  // Graphics screen: colour numbers 0-3, row by row, y * kScreenWidthPx + x.
  const std::uint8_t* pixels = nullptr;
  // The RGB each colour number shows with the background and palette in force.
  std::array<Rgb, 4> colours{};
  // The text grid: 40 or 80 columns in use of 25 rows of kMaxTextColumns codes
  // (code page 437), row * kMaxTextColumns + column, both from 0. The text
  // screen shows them light grey on black. On the graphics screen they are
  // the characters last printed into each cell, even where a drawing has
  // since crossed it, for hosts that offer the screen as text.
  int textColumns = 40;
  const std::uint8_t* cells = nullptr;
  // Changes whenever anything visible changes, so a host can skip redraws.
  std::uint64_t generation = 0;
};

// The three values the user typed for a design, as the program stored them.
struct TypedDesign {
  float primaryVoltage = 0;
  float secondaryVoltage = 0;
  float secondaryCurrent = 0;
  bool operator==(const TypedDesign&) const = default;
};

class Host {
 public:
  virtual ~Host() = default;
  // The next typed key as a key text: empty when none is waiting, one code
  // page 437 character, or code 0 followed by the PC scan code for an
  // extended key. Never waits for a key. The host may show `screen` first.
  virtual std::string pollKey(const ScreenView& screen) = 0;
  // The console bell.
  virtual void beep() {}
  // Called before each record of a picture drawn in picture mode 1, so the
  // title picture builds up visibly. The host may show `screen` and pause.
  virtual void pauseForDrawing(const ScreenView& screen) { (void)screen; }
  // Called now and then during long work that polls no key (reading a long
  // picture file), so a host can notice that the user asked to end the
  // program (Ctrl+C) and end it by throwing ProgramEnd. Shows nothing.
  virtual void checkForInterrupt() {}
  // Called when a design has been computed and its result screens follow,
  // so a host can offer that design (its winding sheet) on keys of its own.
  // A pass that fails before this keeps the previous design offered.
  virtual void designShown(const TypedDesign& design) { (void)design; }
};

// How a run of the program ended.
struct ProgramOutcome {
  int status = 0;          // exit status
  std::string report;      // for standard error; empty after a normal end
  ScreenView finalScreen;  // the screen as the program left it
  // The run-time error whose error screen was showing when the program
  // ended, 0 when none was; and the picture file it arose from, in code page
  // 437, empty when it concerns no file. A host that ends the run names it.
  int errorShown = 0;
  std::string errorFile = {};
};

// Runs the program on a host from a fresh state until it ends. The host entry
// points receive it from main, which is the one place that knows the program.
using ProgramRunner = ProgramOutcome (*)(Host& host);

// The host the screen layer talks to. A host must be installed before the
// program polls or beeps; tests install their own.
void installHost(Host* host);
Host& currentHost();

// Installs a host for as long as it lives, and leaves no dangling host behind
// however the run ends.
class HostInstallation {
 public:
  explicit HostInstallation(Host& host) { installHost(&host); }
  ~HostInstallation() { installHost(nullptr); }
  HostInstallation(const HostInstallation&) = delete;
  HostInstallation& operator=(const HostInstallation&) = delete;
};

}  // namespace dalmoret
