// SPDX-License-Identifier: MIT
#include "hosts/terminal/terminal_session.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>

namespace dalmoret {
namespace {

// Alternate screen, cursor hidden, no automatic wrap at the right margin.
constexpr std::string_view kEnterSequence = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
// Cancel any sequence cut short, then colours, wrap, cursor, main screen.
constexpr std::string_view kRestoreSequence = "\x18\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// What the signal handlers need, as plain data.
struct termios savedModes;
struct termios rawModes;
volatile sig_atomic_t rawModeActive = 0;
volatile sig_atomic_t sizeChanged = 0;
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t interruptPending = 0;

// Every signal whose default action ends the process, but SIGINT (Ctrl+C),
// which has its own handler. The real-time signals are added at run time.
constexpr std::array kEndingSignals{SIGHUP,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,
                                    SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM,
                                    SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                                    SIGIO,   SIGPWR,    SIGSYS};

// The terminal must be restored even when the shell already took it from a
// stopped job (it may notice another process of the job stop first): with
// SIGTTOU blocked, changing the modes and writing from a background group
// go through instead of stopping the process half-way.
class TtouBlocked {
 public:
  TtouBlocked() {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &ttou, &previous);
  }
  ~TtouBlocked() { ::sigprocmask(SIG_SETMASK, &previous, nullptr); }
  TtouBlocked(const TtouBlocked&) = delete;
  TtouBlocked& operator=(const TtouBlocked&) = delete;

 private:
  sigset_t previous;
};

// The signal handlers use only async-signal-safe calls.
void restoreTerminal() {
  if (rawModeActive == 0) return;
  const TtouBlocked blocked;
  ssize_t ignored = ::write(STDOUT_FILENO, kRestoreSequence.data(), kRestoreSequence.size());
  (void)ignored;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
  rawModeActive = 0;
}

void setAction(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  ::sigaction(signalNumber, &action, nullptr);
}

extern "C" void restoreAndEnd(int signalNumber) {
  restoreTerminal();
  // The handler was installed with SA_RESETHAND, so this takes the default
  // action once the handler returns and the signal is unblocked.
  ::raise(signalNumber);
}

// Ctrl+C: the next poll or drawing pause ends the run, restoring the
// terminal by ordinary unwinding. A second Ctrl+C before that (the program
// is busy) ends the process at once.
extern "C" void noteInterrupt(int signalNumber) {
  if (interruptPending == 0) {
    interruptPending = 1;
    return;
  }
  const int savedErrno = errno;
  restoreTerminal();
  setAction(signalNumber, SIG_DFL, 0);
  ::raise(signalNumber);
  errno = savedErrno;
}

// Ctrl+Z or a stop request: the terminal goes back to the shell while the
// process is stopped, and is taken back when it continues.
extern "C" void stopForShell(int signalNumber) {
  const int savedErrno = errno;
  const bool wasActive = rawModeActive != 0;
  restoreTerminal();
  setAction(signalNumber, SIG_DFL, 0);
  sigset_t stopSignal;
  sigemptyset(&stopSignal);
  sigaddset(&stopSignal, signalNumber);
  ::raise(signalNumber);
  sigset_t previous;
  ::sigprocmask(SIG_UNBLOCK, &stopSignal, &previous);  // stops here
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  setAction(signalNumber, stopForShell, SA_RESTART);
  // Continued in the background (bg, or a continue that came before the
  // shell handed the terminal over): the next poll takes the terminal once
  // the process holds it.
  if (wasActive && inForeground()) takeTerminalBack();
  resumed = 1;
  errno = savedErrno;
}

extern "C" void noteSizeChange(int) { sizeChanged = 1; }
extern "C" void noteResume(int) { resumed = 1; }

struct termios rawModesFrom(const struct termios& modes) {
  struct termios raw = modes;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  // Signals stay on for Ctrl+C and Ctrl+Z, so they work while the program
  // is busy; Ctrl+\ is an ordinary key.
  // NOFLSH: the kernel must not throw away output on Ctrl+C or Ctrl+Z, which
  // would cut an escape sequence or an image in two.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  raw.c_lflag |= ISIG | NOFLSH;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

// write() until done; gives up on an error other than an interruption (the
// terminal may be gone).
void writeToTerminal(std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd ready{STDOUT_FILENO, POLLOUT, 0};
        ::poll(&ready, 1, 100);
        continue;
      }
      return;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Whether this process's group holds the terminal. A terminal that cannot
// tell counts as held: what follows then fails harmlessly or hangs up.
bool inForeground() {
  const pid_t holder = ::tcgetpgrp(STDIN_FILENO);
  return holder < 0 || holder == ::getpgrp();
}

void takeTerminalBack() {
  ::tcsetattr(STDIN_FILENO, TCSANOW, &rawModes);
  rawModeActive = 1;
  ssize_t ignored = ::write(STDOUT_FILENO, kEnterSequence.data(), kEnterSequence.size());
  (void)ignored;
}

WindowSize queryWindowSize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return {{80, 24}, 0, 0};
  }
  return {{size.ws_col, size.ws_row}, size.ws_xpixel, size.ws_ypixel};
}

void sleepFor(long nanoseconds) {
  timespec pause{0, nanoseconds};
  ::nanosleep(&pause, nullptr);
}

bool interruptRequested() { return interruptPending != 0; }

bool takeResumed() {
  if (resumed == 0) return false;
  resumed = 0;
  return true;
}

bool takeSizeChanged() {
  if (sizeChanged == 0) return false;
  sizeChanged = 0;
  return true;
}

bool terminalHeld() { return rawModeActive != 0; }

TerminalSession::TerminalSession() {
  if (::tcgetattr(STDIN_FILENO, &savedModes) != 0) return;
  rawModes = rawModesFrom(savedModes);
  for (const int signalNumber : kEndingSignals) handle(signalNumber, restoreAndEnd, SA_RESETHAND);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
    handle(signalNumber, restoreAndEnd, SA_RESETHAND);
  }
  handle(SIGINT, noteInterrupt, SA_RESTART);
  handle(SIGTSTP, stopForShell, SA_RESTART);
  handle(SIGWINCH, noteSizeChange, SA_RESTART);
  handle(SIGCONT, noteResume, SA_RESTART);
  interruptPending = 0;
  takeTerminalBack();
  active = true;
}

TerminalSession::~TerminalSession() {
  if (!active) return;
  if (rawModeActive != 0) {
    const TtouBlocked blocked;
    writeToTerminal(kRestoreSequence);
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &savedModes);
    rawModeActive = 0;
  }
  for (const auto& [signalNumber, action] : previous) ::sigaction(signalNumber, &action, nullptr);
}

void TerminalSession::handle(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  struct sigaction before {};
  if (::sigaction(signalNumber, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) return;
  ::sigaction(signalNumber, &action, nullptr);
  previous.emplace_back(signalNumber, before);
}

}  // namespace dalmoret
