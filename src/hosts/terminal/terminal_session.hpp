// SPDX-License-Identifier: MIT
#pragma once

// The terminal as the process holds it: raw mode on the alternate screen,
// the signals that must give it back (endings, Ctrl+C, Ctrl+Z, resizes), and
// the few system calls the host makes on it, each wrapped once.

#include <csignal>
#include <string_view>
#include <utility>
#include <vector>

#include "render/terminal_cells.hpp"

namespace dalmoret {

// Writes to standard output until done; gives up on an error other than an interruption (the
// terminal may be gone).
void writeToTerminal(std::string_view data);

// Whether this process's group holds the terminal. A terminal that cannot
// tell counts as held: what follows then fails harmlessly or hangs up.
bool inForeground();

// The terminal's size in cells and, when it tells the kernel, in pixels
// (0 when it does not); 80x24 when the kernel knows no size.
struct WindowSize {
  TerminalSize cells;
  int widthPx;
  int heightPx;
};
WindowSize queryWindowSize();

void sleepFor(long nanoseconds);

// What the signal handlers noted. Ctrl+C stays noted; a resume and a resize
// are taken once each.
bool interruptRequested();
bool takeResumed();
bool takeSizeChanged();
// Whether the terminal is in the program's modes; false after it went back
// to the shell (a stop), until takeTerminalBack.
bool terminalHeld();
// Sets the program's modes and screen again. Only while the process holds
// the terminal, never from the background.
void takeTerminalBack();

// The terminal in raw mode on the alternate screen for as long as it lives;
// restored on the way out however the run ends, and by every signal that
// would end the process.
class TerminalSession {
 public:
  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // False when standard input is no terminal whose modes can be set.
  bool ready() const { return active; }

 private:
  // A signal the program was started with ignored (nohup) stays ignored.
  void handle(int signalNumber, void (*handler)(int), int flags);

  bool active = false;
  std::vector<std::pair<int, struct sigaction>> previous;
};

}  // namespace dalmoret
