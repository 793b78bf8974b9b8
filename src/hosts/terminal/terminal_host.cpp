#include "hosts/terminal/terminal_host.hpp"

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
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hosts/common/closing_lines.hpp"
#include "hosts/terminal/terminal_image.hpp"
#include "hosts/terminal/terminal_keys.hpp"
#include "hosts/terminal/terminal_kind.hpp"
#include "hosts/terminal/terminal_probe.hpp"
#include "hosts/terminal/terminal_render.hpp"
#include "runtime/run_error.hpp"

namespace dalmoret {
namespace {

using Clock = std::chrono::steady_clock;

// An empty poll gives the processor away for this long on average, so a
// prompt phase of 700 polls lasts about half a second and a waiting program
// costs nearly no processor time. The sleeps are gathered: each empty poll
// adds its share to a pacing deadline and a poll sleeps only once the
// deadline lies kShortestSleep ahead, so the process wakes some 60 times a
// second instead of 1400. A key that arrives ends the sleep at once.
constexpr auto kEmptyPollShare = std::chrono::microseconds(700);
constexpr auto kShortestSleep = std::chrono::microseconds(16100);
// Before each record of a picture drawn with pauses.
constexpr long kDrawingPauseNs = 3'000'000;
// Output is flushed at most once per this interval (about 60 times a second).
// An image costs far more (libchafa takes some 90 ms for a 1000x760 one), so
// the next one waits this long after the last was written: a picture being
// drawn still shows its progress, and the drawing is not held up much.
constexpr auto kFrameInterval = std::chrono::milliseconds(16);
constexpr auto kImageInterval = std::chrono::milliseconds(250);
// How long an Escape waits for the rest of a key's sequence.
constexpr auto kEscapeWait = std::chrono::milliseconds(50);

constexpr int kInterruptStatus = 130;  // 128 + SIGINT, as a shell reports Ctrl+C
constexpr int kHangupStatus = 129;     // 128 + SIGHUP

// Alternate screen, cursor hidden, no automatic wrap at the right margin.
constexpr std::string_view kEnterSequence = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
// Cancel any sequence cut short, then colours, wrap, cursor, main screen.
constexpr std::string_view kRestoreSequence = "\x18\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// How long the terminal's answers to the start-up queries are awaited.
constexpr int kProbeTimeoutMs = 300;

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

// Whether this process's group holds the terminal. A terminal that cannot
// tell counts as held: what follows then fails harmlessly or hangs up.
bool inForeground() {
  const pid_t holder = ::tcgetpgrp(STDIN_FILENO);
  return holder < 0 || holder == ::getpgrp();
}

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

// Only while the process holds the terminal, never from the background.
void takeTerminalBack() {
  ::tcsetattr(STDIN_FILENO, TCSANOW, &rawModes);
  rawModeActive = 1;
  ssize_t ignored = ::write(STDOUT_FILENO, kEnterSequence.data(), kEnterSequence.size());
  (void)ignored;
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

// The terminal's size in cells and, when it tells the kernel, in pixels.
struct WindowSize {
  TerminalSize cells;
  int width_px;
  int height_px;
};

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

// The terminal in raw mode on the alternate screen for as long as it lives;
// restored on the way out however the run ends, and by every signal that
// would end the process.
class TerminalSession {
 public:
  TerminalSession() {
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

  ~TerminalSession() {
    if (!active) return;
    if (rawModeActive != 0) {
      const TtouBlocked blocked;
      writeAll(STDOUT_FILENO, kRestoreSequence);
      ::tcsetattr(STDIN_FILENO, TCSADRAIN, &savedModes);
      rawModeActive = 0;
    }
    for (const auto& [signalNumber, action] : previous) ::sigaction(signalNumber, &action, nullptr);
  }

  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool ready() const { return active; }

 private:
  // A signal the program was started with ignored (nohup) stays ignored.
  void handle(int signalNumber, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    struct sigaction before {};
    if (::sigaction(signalNumber, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) return;
    ::sigaction(signalNumber, &action, nullptr);
    previous.emplace_back(signalNumber, before);
  }

  bool active = false;
  std::vector<std::pair<int, struct sigaction>> previous;
};

// How the host shows the screen, settled at the start.
struct Presentation {
  ColourDepth depth;
  CharacterSet characters;
  std::optional<ImageProtocol> protocol;  // none: characters
  TerminalReplies replies;
};

// A fingerprint of everything the screen shows, so a picture shown before
// (the blinking key prompt switches between two) is not made again.
std::uint64_t screenKey(const ScreenView& screen) {
  std::uint64_t key = 1469598103934665603ULL;
  const auto mix = [&key](std::uint64_t value) { key = (key ^ value) * 1099511628211ULL; };
  mix(screen.graphics ? 1 : 0);
  for (const Rgb colour : screen.colours) {
    mix((std::uint64_t{colour.red} << 16) | (std::uint64_t{colour.green} << 8) | colour.blue);
  }
  mix(static_cast<std::uint64_t>(screen.textColumns));
  // The cells count on the graphics screen too: a character layout shows
  // text cells as characters.
  for (int index = 0; index < kMaxTextColumns * kTextRows; ++index) mix(screen.cells[index]);
  if (screen.graphics) {
    for (int index = 0; index < kScreenWidthPx * kScreenHeightPx; ++index) {
      mix(screen.pixels[index]);
    }
  }
  return key;
}

class TerminalHost final : public Host {
 public:
  explicit TerminalHost(Presentation presentation)
      : how(std::move(presentation)), window(queryWindowSize()) {
    cell = cellSizeOf(window.cells, window.width_px, window.height_px, how.replies);
  }

  // Keys typed while the terminal's answers were awaited.
  void takeTyped(std::string_view bytes) {
    decodeKeyBytes(decoder, bytes, keys);
    lastInput = Clock::now();
  }

  std::string pollKey(const ScreenView& screen) override {
    const Clock::time_point now = Clock::now();
    const bool holding = takeSignals();
    if (holding) {
      presentIfDue(screen, now);
      if (inputWaiting) readInput(now);
      if (keys.empty() && hasPendingBytes(decoder) && now - lastInput >= kEscapeWait) {
        flushPendingKeys(decoder, keys);
      }
    }
    if (!keys.empty()) {
      Text key = std::move(keys.front());
      keys.pop_front();
      if (key == kInterruptKey) throw ProgramEnd{kInterruptStatus, ""};
      return key;
    }
    pacedUntil = std::max(pacedUntil, now) + kEmptyPollShare;
    if (pacedUntil - now >= kShortestSleep) {
      if (holding) {
        waitForInput(pacedUntil - now);
      } else {
        sleepFor(static_cast<long>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(pacedUntil - now).count()));
      }
    }
    return {};
  }

  void beep() override { writeAll(STDOUT_FILENO, "\a"); }

  // A long picture read polls no key: the first Ctrl+C ends it here.
  void checkForInterrupt() override {
    if (interruptPending != 0) throw ProgramEnd{kInterruptStatus, ""};
  }

  void pauseForDrawing(const ScreenView& screen) override {
    if (takeSignals()) presentIfDue(screen, Clock::now());
    sleepFor(kDrawingPauseNs);
  }

 private:
  // Ctrl+C ends the run; a resize or a resume redraws everything at the next
  // presentation. False while the terminal belongs to the shell: the program
  // then neither draws nor reads keys.
  bool takeSignals() {
    if (interruptPending != 0) throw ProgramEnd{kInterruptStatus, ""};
    if (resumed != 0) {
      resumed = 0;
      // The shell may have set its own modes meanwhile (after a SIGSTOP the
      // program had no chance to give the terminal back).
      takeBack = true;
    }
    if (takeBack || rawModeActive == 0) {
      // Continued in the background: the program waits, neither drawing
      // nor reading, until the shell brings it to the front. (Stopping
      // itself again would need the shell to see the stop, which it does
      // not when the program runs under a script of the job.)
      if (!inForeground()) return false;
      takeTerminalBack();
      takeBack = false;
      stale = true;
    }
    if (sizeChanged != 0) {
      sizeChanged = 0;
      const WindowSize newWindow = queryWindowSize();
      if (!(newWindow.cells == window.cells) || newWindow.width_px != window.width_px ||
          newWindow.height_px != window.height_px) {
        window = newWindow;
        const CellSizePx newCell =
            cellSizeOf(window.cells, window.width_px, window.height_px, how.replies);
        if (newCell.width_px > 0) cell = newCell;
        stale = true;
      }
    }
    return true;
  }

  void presentIfDue(const ScreenView& screen, Clock::time_point now) {
    if (!stale && screen.generation == shownGeneration) return;
    const auto interval = how.protocol ? kImageInterval : kFrameInterval;
    if (now - lastFlush < interval) return;
    present(screen, now);
  }

  void present(const ScreenView& screen, Clock::time_point now) {
    std::string out;
    if (how.protocol) {
      int largestWidth = kLargestImageWidthPx;
      int largestHeight = kLargestImageHeightPx;
      if (*how.protocol == ImageProtocol::kSixel && how.replies.sixelWidth_px > 0) {
        largestWidth = std::min(largestWidth, how.replies.sixelWidth_px);
        largestHeight = std::min(largestHeight, how.replies.sixelHeight_px);
      }
      const ImagePlacement placement =
          placeImage(window.cells, cell, *how.protocol, largestWidth, largestHeight);
      if (placement.columns > 0) {
        // The cells around the image are cleared once, when it moves; the
        // terminal may drop the images it holds with them.
        if (stale || !(placement == shownPlacement)) {
          out += "\x1b[0m\x1b[2J";
          forgetImages();
        }
        out += cachedImage(screen, placement);
        writeAll(STDOUT_FILENO, out);
        shownPlacement = placement;
        shown = TerminalFrame{};
        finishPresentation(screen, Clock::now());
        return;
      }
      if (shownPlacement.columns > 0) {
        out += imageRemoval(*how.protocol);
        shownPlacement = ImagePlacement{};
        forgetImages();
      }
    }
    if (stale) shown = TerminalFrame{};
    const TerminalFrame& next = cachedFrame(screen);
    out += frameUpdate(shown, next, how.depth);
    if (!out.empty()) writeAll(STDOUT_FILENO, out);
    shown = next;
    finishPresentation(screen, now);
  }

  // The blinking key prompt switches between two pictures; keeping the
  // last two spares making them again and again while the program waits.
  // Kitty images keep their own id in the terminal, so one shown before is
  // only placed again, not sent again; an iTerm2 image that follows another
  // is sent only where it differs. Nothing is sent for the image on show.
  std::string cachedImage(const ScreenView& screen, const ImagePlacement& placement) {
    const std::uint64_t key = screenKey(screen);
    const ImageProtocol protocol = *how.protocol;
    const std::optional<std::size_t> shownSlot = imageSlot(shownImageKey, placement);
    std::optional<std::size_t> slot = imageSlot(key, placement);
    const bool fresh = !slot;
    if (fresh) {
      // Never the image on show (a kitty image would vanish with its id).
      slot = shownSlot == nextImage ? (nextImage + 1) % images.size() : nextImage;
      nextImage = (*slot + 1) % images.size();
      std::vector<std::uint8_t> pixels = imagePixels(screen, placement);
      const int id = static_cast<int>(*slot) + 1;
      CachedImage& made = images[*slot];
      made = CachedImage{};
      made.key = key;
      made.placement = placement;
      made.output = encodedImage(pixels.data(), placement, protocol, id);
      if (protocol == ImageProtocol::kIterm) made.pixels = std::move(pixels);
    }
    CachedImage& image = images[*slot];
    shownImageKey = key;
    if (slot == shownSlot) return {};
    if (protocol == ImageProtocol::kKitty) {
      return fresh ? kittyPlacementsRemoval() + image.output
                   : kittyImagePlacement(static_cast<int>(*slot) + 1, placement);
    }
    if (protocol == ImageProtocol::kIterm && shownSlot) {
      const CachedImage& before = images[*shownSlot];
      if (image.changesFrom != before.key || image.changes.empty()) {
        image.changes = changedRowsUpdate(before.pixels, image.pixels, placement, protocol);
        image.changesFrom = before.key;
      }
      return image.changes;
    }
    return image.output;
  }

  std::optional<std::size_t> imageSlot(std::uint64_t key, const ImagePlacement& placement) const {
    for (std::size_t slot = 0; slot < images.size(); ++slot) {
      const CachedImage& cached = images[slot];
      if (!cached.output.empty() && cached.key == key && cached.placement == placement) return slot;
    }
    return std::nullopt;
  }

  // Whatever the terminal holds of them is gone (a cleared or resized screen).
  void forgetImages() {
    for (CachedImage& cached : images) cached = CachedImage{};
    shownImageKey = 0;
  }

  // The screen in character cells at the terminal's size.
  const TerminalFrame& cachedFrame(const ScreenView& screen) {
    const std::uint64_t key = screenKey(screen);
    for (const CachedFrame& cached : frames) {
      if (cached.valid && cached.key == key && cached.frame.size == window.cells) {
        return cached.frame;
      }
    }
    CachedFrame& oldest = frames[nextFrame];
    nextFrame = (nextFrame + 1) % frames.size();
    oldest = {true, key, renderFrame(screen, window.cells, how.characters)};
    return oldest.frame;
  }

  void finishPresentation(const ScreenView& screen, Clock::time_point now) {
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

  struct CachedImage {
    std::uint64_t key = 0;
    ImagePlacement placement;
    std::string output;  // the whole image
    // iTerm2: its pixels, and what shows it over the image `changesFrom`.
    std::vector<std::uint8_t> pixels;
    std::uint64_t changesFrom = 0;
    std::string changes;
  };

  struct CachedFrame {
    bool valid = false;
    std::uint64_t key = 0;
    TerminalFrame frame;
  };

  Presentation how;
  std::array<CachedImage, 2> images;
  std::size_t nextImage = 0;
  std::uint64_t shownImageKey = 0;
  std::array<CachedFrame, 2> frames;
  std::size_t nextFrame = 0;
  WindowSize window;
  CellSizePx cell;
  TerminalFrame shown;
  ImagePlacement shownPlacement;
  std::uint64_t shownGeneration = 0;
  // Nothing shown yet, or the terminal changed: present whatever the screen holds.
  bool stale = true;
  // Continued after a stop: the terminal's modes are set again.
  bool takeBack = false;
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

// Sends the queries and reads the answers for a short while. Keys typed
// meanwhile are kept in `typed`.
TerminalReplies probeTerminal(std::string& typed) {
  writeAll(STDOUT_FILENO, probeQueries());
  ProbeReader reader;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kProbeTimeoutMs);
  while (!reader.replies().attributesSeen) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, static_cast<int>(left.count())) <= 0) break;
    char bytes[256];
    const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (count <= 0) break;
    reader.feed(std::string_view(bytes, static_cast<std::size_t>(count)), typed);
  }
  reader.finish(typed);
  return reader.replies();
}

}  // namespace

bool terminalAvailable() { return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1; }

int runTerminal(const std::vector<std::string>& arguments, const std::string& defaultPictureDir,
                ProgramRunner runProgram) {
  std::string pictureDir = defaultPictureDir;
  bool pictureDirGiven = false;
  GraphicsChoice choice = GraphicsChoice::kAuto;
  constexpr std::string_view kGraphicsOption = "--graphics=";
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    if (argument == "--pictures" && !pictureDirGiven && index + 1 < arguments.size()) {
      pictureDir = arguments[++index];
      pictureDirGiven = true;
      continue;
    }
    const std::optional<GraphicsChoice> chosen =
        argument.starts_with(kGraphicsOption)
            ? graphicsChoiceOf(std::string_view(argument).substr(kGraphicsOption.size()))
            : std::nullopt;
    if (!chosen) {
      std::cerr << "dalmoret: the terminal takes only --pictures DIR and "
                   "--graphics=auto|kitty|sixel|iterm|blocks, not '"
                << argument << "'\n";
      return 2;
    }
    choice = *chosen;
  }
  if (!terminalAvailable()) {
    std::cerr << "dalmoret: --terminal needs standard input and standard output to be a "
                 "terminal;\nuse --headless or --calc to run without one.\n";
    return 2;
  }
  const char* term = std::getenv("TERM");
  const std::string unusable = unusableTerminalReason(term);
  if (!unusable.empty()) {
    std::cerr << "dalmoret: " << unusable
              << ";\nset TERM to your terminal's type, or use --headless or --calc.\n";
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
    Presentation presentation{colourDepthOf(std::getenv("COLORTERM"), term),
                              characterSetOf(term, localeIsUtf8()),
                              std::nullopt,
                              {}};
    std::string typed;
    if (choice != GraphicsChoice::kBlocks) presentation.replies = probeTerminal(typed);
    const WindowSize window = queryWindowSize();
    presentation.protocol = chooseProtocol(
        choice, presentation.replies,
        cellSizeOf(window.cells, window.width_px, window.height_px, presentation.replies));
    TerminalHost host(std::move(presentation));
    host.takeTyped(typed);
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
