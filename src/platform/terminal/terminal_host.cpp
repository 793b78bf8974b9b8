#include "platform/terminal/terminal_host.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/common/closing_lines.hpp"
#include "platform/terminal/terminal_keys.hpp"
#include "platform/terminal/terminal_render.hpp"
#include "runtime/run_error.hpp"

namespace dalmoret {
namespace {

using Clock = std::chrono::steady_clock;

// An empty poll gives the processor away for this long on average, so a
// prompt phase of 700 polls lasts about half a second and a waiting program
// costs nearly no processor time. The sleeps are gathered: each empty poll
// adds its share to a pacing deadline and a poll sleeps only once the
// deadline lies kShortestSleep ahead, so the process wakes a few hundred
// times a second instead of 1400. A key that arrives ends the sleep.
constexpr auto kEmptyPollShare = std::chrono::microseconds(700);
constexpr auto kShortestSleep = std::chrono::microseconds(2800);
// Before each record of a picture drawn with pauses.
constexpr long kDrawingPauseNs = 3'000'000;
// Output is flushed at most once per this interval (about 60 times a second).
constexpr auto kFrameInterval = std::chrono::milliseconds(16);
// How long an Escape waits for the rest of a key's sequence.
constexpr auto kEscapeWait = std::chrono::milliseconds(50);

constexpr int kInterruptStatus = 130;  // 128 + SIGINT, as a shell reports Ctrl+C
constexpr int kHangupStatus = 129;     // 128 + SIGHUP

// Alternate screen, cursor hidden, no automatic wrap at the right margin.
constexpr std::string_view kEnterSequence = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
// Cancel any sequence cut short, then colours, wrap, cursor, main screen.
constexpr std::string_view kRestoreSequence = "\x18\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// What the signal handlers need, as plain data.
struct termios savedModes;
volatile sig_atomic_t rawModeActive = 0;
volatile sig_atomic_t sizeChanged = 0;
volatile sig_atomic_t resumed = 0;

// Signals that end the program: the terminal is restored, then the signal's
// own action ends the process. SIGINT comes only from kill, since Ctrl+C
// arrives as a byte in raw mode.
constexpr std::array kEndingSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                    SIGBUS,  SIGFPE, SIGILL, SIGABRT};

// write() until done; gives up on an error other than an interruption (the
// terminal may be gone).
void writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd ready{fd, POLLOUT, 0};
        ::poll(&ready, 1, 100);
        continue;
      }
      return;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Only async-signal-safe calls.
extern "C" void restoreAndEnd(int signalNumber) {
  if (rawModeActive != 0) {
    ssize_t ignored = ::write(STDOUT_FILENO, kRestoreSequence.data(), kRestoreSequence.size());
    (void)ignored;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    rawModeActive = 0;
  }
  // The handler was installed with SA_RESETHAND, so this takes the default
  // action once the handler returns and the signal is unblocked.
  ::raise(signalNumber);
}

extern "C" void noteSizeChange(int) { sizeChanged = 1; }
extern "C" void noteResume(int) { resumed = 1; }

struct termios rawModesFrom(const struct termios& modes) {
  struct termios raw = modes;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  // ISIG off: Ctrl+C is a byte that the host turns into the end of the run,
  // so the terminal is restored by ordinary unwinding.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

TerminalSize querySize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return {80, 24};
  }
  return {size.ws_col, size.ws_row};
}

void sleepFor(long nanoseconds) {
  timespec pause{0, nanoseconds};
  ::nanosleep(&pause, nullptr);
}

// The terminal in raw mode on the alternate screen for as long as it lives;
// restored on the way out however the run ends.
class TerminalSession {
 public:
  TerminalSession() {
    if (::tcgetattr(STDIN_FILENO, &savedModes) != 0) return;
    struct sigaction ending {};
    ending.sa_handler = restoreAndEnd;
    ending.sa_flags = SA_RESETHAND;
    sigemptyset(&ending.sa_mask);
    for (std::size_t index = 0; index < kEndingSignals.size(); ++index) {
      ::sigaction(kEndingSignals[index], &ending, &previousEnding[index]);
    }
    struct sigaction noting {};
    sigemptyset(&noting.sa_mask);
    noting.sa_flags = SA_RESTART;
    noting.sa_handler = noteSizeChange;
    ::sigaction(SIGWINCH, &noting, &previousSizeChange);
    noting.sa_handler = noteResume;
    ::sigaction(SIGCONT, &noting, &previousResume);
    enterRawMode();
    active = true;
  }

  ~TerminalSession() {
    if (!active) return;
    writeAll(STDOUT_FILENO, kRestoreSequence);
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &savedModes);
    rawModeActive = 0;
    for (std::size_t index = 0; index < kEndingSignals.size(); ++index) {
      ::sigaction(kEndingSignals[index], &previousEnding[index], nullptr);
    }
    ::sigaction(SIGWINCH, &previousSizeChange, nullptr);
    ::sigaction(SIGCONT, &previousResume, nullptr);
  }

  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool ready() const { return active; }

  // Also after the process was stopped and continued, when the shell may
  // have put its own modes back.
  static void enterRawMode() {
    const struct termios raw = rawModesFrom(savedModes);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    rawModeActive = 1;
    writeAll(STDOUT_FILENO, kEnterSequence);
  }

 private:
  bool active = false;
  std::array<struct sigaction, kEndingSignals.size()> previousEnding{};
  struct sigaction previousSizeChange {};
  struct sigaction previousResume {};
};

class TerminalHost final : public Host {
 public:
  explicit TerminalHost(ColourDepth colourDepth) : depth(colourDepth), size(querySize()) {}

  std::string pollKey(const ScreenView& screen) override {
    const Clock::time_point now = Clock::now();
    takeSignals();
    if ((stale || screen.generation != shownGeneration) && now - lastFlush >= kFrameInterval) {
      present(screen, now);
    }
    if (inputWaiting) readInput(now);
    if (keys.empty() && hasPendingBytes(decoder) && now - lastInput >= kEscapeWait) {
      flushPendingKeys(decoder, keys);
    }
    if (!keys.empty()) {
      Text key = std::move(keys.front());
      keys.pop_front();
      if (key == kInterruptKey) throw ProgramEnd{kInterruptStatus, ""};
      return key;
    }
    pacedUntil = std::max(pacedUntil, now) + kEmptyPollShare;
    if (pacedUntil - now >= kShortestSleep) waitForInput(pacedUntil - now);
    return {};
  }

  void beep() override { writeAll(STDOUT_FILENO, "\a"); }

  void pauseForDrawing(const ScreenView& screen) override {
    const Clock::time_point now = Clock::now();
    takeSignals();
    if ((stale || screen.generation != shownGeneration) && now - lastFlush >= kFrameInterval) {
      present(screen, now);
    }
    sleepFor(kDrawingPauseNs);
  }

 private:
  // A resize or a resume redraws everything at the next presentation.
  void takeSignals() {
    if (resumed != 0) {
      resumed = 0;
      TerminalSession::enterRawMode();
      shown = TerminalFrame{};
      stale = true;
    }
    if (sizeChanged != 0) {
      sizeChanged = 0;
      const TerminalSize newSize = querySize();
      if (!(newSize == size)) {
        size = newSize;
        stale = true;
      }
    }
  }

  void present(const ScreenView& screen, Clock::time_point now) {
    TerminalFrame next = renderFrame(screen, size);
    const std::string out = frameUpdate(shown, next, depth);
    if (!out.empty()) writeAll(STDOUT_FILENO, out);
    shown = std::move(next);
    shownGeneration = screen.generation;
    stale = false;
    lastFlush = now;
  }

  // Reads what the terminal sent, without waiting.
  void readInput(Clock::time_point now) {
    const bool bytesPromised = readableSeen;
    inputWaiting = false;
    readableSeen = false;
    char bytes[256];
    const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (count > 0) {
      decodeKeyBytes(decoder, std::string_view(bytes, static_cast<std::size_t>(count)), keys);
      lastInput = now;
      // More may wait than one read takes.
      inputWaiting = static_cast<std::size_t>(count) == sizeof bytes;
      return;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (count < 0 || bytesPromised) hangUp();
  }

  // The one system call of a sleeping poll: sleeps up to `duration`, less
  // when a key arrives; the next poll then reads it.
  void waitForInput(Clock::duration duration) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const long nanoseconds =
        static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count());
    const timespec timeout{nanoseconds / 1'000'000'000, nanoseconds % 1'000'000'000};
    readableSeen = false;
    if (::ppoll(&input, 1, &timeout, nullptr) <= 0) return;
    if ((input.revents & POLLIN) != 0) {
      inputWaiting = true;
      readableSeen = true;
      return;
    }
    if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hangUp();
  }

  // The terminal is gone. Ending the run keeps a waiting program from
  // spinning on a dead terminal.
  [[noreturn]] static void hangUp() {
    throw ProgramEnd{kHangupStatus, "dalmoret: the terminal was closed"};
  }

  ColourDepth depth;
  TerminalSize size;
  TerminalFrame shown;
  std::uint64_t shownGeneration = 0;
  // Nothing shown yet, or the terminal changed: present whatever the screen holds.
  bool stale = true;
  Clock::time_point lastFlush{};
  Clock::time_point lastInput{};
  Clock::time_point pacedUntil{};
  KeyDecoder decoder;
  std::deque<Text> keys;
  // Raw mode reads return at once: 0 bytes means nothing typed, unless the
  // terminal was just reported readable, which then means it hung up.
  bool inputWaiting = true;
  bool readableSeen = false;
};

}  // namespace

bool terminalAvailable() { return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1; }

int runTerminal(const std::vector<std::string>& arguments, const std::string& defaultPictureDir,
                ProgramRunner runProgram) {
  std::string pictureDir = defaultPictureDir;
  bool pictureDirGiven = false;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    if (arguments[index] != "--pictures" || pictureDirGiven || index + 1 == arguments.size()) {
      std::cerr << "dalmoret: the terminal takes only --pictures DIR, not '" << arguments[index]
                << "'\n";
      return 2;
    }
    pictureDir = arguments[++index];
    pictureDirGiven = true;
  }
  if (!terminalAvailable()) {
    std::cerr << "dalmoret: --terminal needs standard input and standard output to be a "
                 "terminal;\nuse --headless or --calc to run without one.\n";
    return 2;
  }
  // The picture files are read from the working directory. When the directory
  // the build keeps them in cannot be entered, they are looked for where the
  // program was started; a directory the user named must be there.
  if (!pictureDir.empty() && ::chdir(pictureDir.c_str()) != 0) {
    if (pictureDirGiven) {
      std::cerr << "dalmoret: cannot enter the picture directory " << pictureDir << "\n";
      return 1;
    }
    std::cerr << "dalmoret: cannot enter the picture directory " << pictureDir
              << "; using the working directory\n";
  }
  std::cout.flush();

  ProgramOutcome outcome;
  {
    TerminalSession session;
    if (!session.ready()) {
      std::cerr << "dalmoret: cannot set up the terminal\n";
      return 2;
    }
    TerminalHost host(colourDepthOf(std::getenv("COLORTERM"), std::getenv("TERM")));
    try {
      outcome = runProgram(host);
    } catch (const ProgramEnd& end) {
      outcome.status = end.status;
      outcome.report = end.report;
    }
  }
  // The terminal is restored here.
  if (!outcome.report.empty()) {
    std::cerr << outcome.report << '\n';
  } else if (outcome.status == 0) {
    const ScreenView& view = outcome.finalScreen;
    if (!view.graphics) std::cout << closingScreenLines(view) << std::flush;
  }
  return outcome.status;
}

}  // namespace dalmoret
