// SPDX-License-Identifier: MIT
#include "hosts/terminal/terminal_host.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hosts/common/poll_pacer.hpp"
#include "hosts/common/run_end.hpp"
#include "hosts/host_keys/host_keys.hpp"
#include "hosts/terminal/terminal_capabilities.hpp"
#include "hosts/terminal/terminal_options.hpp"
#include "hosts/terminal/terminal_session.hpp"
#include "keys/terminal_keys.hpp"
#include "render/terminal_frame_update.hpp"
#include "render/terminal_image.hpp"
#include "render/terminal_image_output.hpp"
#include "render/terminal_layout.hpp"
#include "runtime/exit_status.hpp"
#include "runtime/run_error.hpp"
#include "runtime/translation.hpp"

namespace dalmoret {
namespace {

using Clock = PollPacer::Clock;

// Before each record of a picture drawn with pauses.
constexpr long kDrawingPauseNs = 3'000'000;
// Output is flushed at most once per this interval (about 60 times a second).
// An image costs more to make and to send, so the next one waits this long
// after the last was written: a picture being drawn still shows its
// progress, in a few small updates over a slow line.
constexpr auto kFrameInterval = std::chrono::milliseconds(16);
constexpr auto kImageInterval = std::chrono::milliseconds(250);
// How long an Escape waits for the rest of a key's sequence.
constexpr auto kEscapeWait = std::chrono::milliseconds(50);

// As a shell reports a process ended by Ctrl+C, or by its terminal hanging up.
const ExitStatus kInterruptStatus = statusForSignal(SIGINT);
const ExitStatus kHangupStatus = statusForSignal(SIGHUP);

// How the host shows the screen, settled at the start.
struct Presentation {
  ColourDepth depth;
  CharacterSet characters;
  const ImageProtocol* protocol;  // null: characters
  TerminalReplies replies;
  bool throughTmux = false;  // kitty images pass through tmux to the terminal outside
};

class TerminalHost final : public Host {
 public:
  explicit TerminalHost(Presentation presentation)
      : how(std::move(presentation)), window(queryWindowSize()) {
    if (how.protocol) images.emplace(*how.protocol, how.throughTmux);
    cell = cellSizeOf(window.cells, window.widthPx, window.heightPx, how.replies);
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
      if (inputWaiting) readInput(now);
      if (keys.empty() && hasPendingBytes(decoder) && now - lastInput >= kEscapeWait) {
        flushPendingKeys(decoder, keys);
      }
    }
    if (!keys.empty()) {
      pacer.keyTaken(now);
      Text key = std::move(keys.front());
      keys.pop_front();
      if (key == kInterruptKey) throw ProgramEnd{kInterruptStatus, ""};
      if (const HostAction action = hostActionOf(key, Clipboard::none);
          action != HostAction::none) {
        takeHostKey(action, screen);
        return {};
      }
      if (noteShown) {
        showHintLine(hostKeysHint(Clipboard::none));
        noteShown = false;
      }
      return key;
    }
    const bool changed = holding && (stale || screen.generation != shownGeneration);
    Clock::duration sleep = pacer.emptyPoll(now, changed);
    // The rest of a key's escape sequence is not waited for longer.
    if (hasPendingBytes(decoder)) sleep = std::min<Clock::duration>(sleep, kEscapeWait);
    if (sleep > Clock::duration::zero()) {
      if (!holding) {
        sleepFor(
            static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(sleep).count()));
        return {};
      }
      // A key ends the sleep; the next poll reads it and answers at once.
      waitForInput(sleep);
      if (inputWaiting) return {};
    }
    if (holding) presentIfDue(screen, Clock::now());
    return {};
  }

  void beep() override { writeToTerminal("\a"); }

  void designShown(const TypedDesign& design) override { shownDesign = design; }

  // A long picture read polls no key: the first Ctrl+C ends it here.
  void checkForInterrupt() override {
    if (interruptRequested()) throw ProgramEnd{kInterruptStatus, ""};
  }

  void pauseForDrawing(const ScreenView& screen) override {
    if (takeSignals()) presentIfDue(screen, Clock::now());
    sleepFor(kDrawingPauseNs);
  }

 private:
  // The sheet opens on the desktop the terminal runs on, where there is one.
  // The note stays in the hint's row until the next key for the program.
  void takeHostKey(HostAction action, const ScreenView& screen) {
    const Result<std::string> outcome = action == HostAction::saveSheet
                                            ? saveDesignSheet(shownDesign, Opening::withDesktop)
                                            : saveScreenPicture(screen);
    showHintLine(hostActionNote(action, outcome));
    noteShown = true;
  }

  // Puts `line` in the last row of the terminal when the screen leaves that
  // row free, cut to the terminal's width; it is written again whenever
  // the terminal was cleared.
  void showHintLine(std::string line) {
    hintLine = std::move(line);
    writeHintLine();
  }

  void writeHintLine() {
    const int row = window.cells.rows - 1;
    if (row < usedRowsEnd || window.cells.columns <= 0 || hintLine.empty()) return;
    std::string out = "\x1b[0m\x1b[";
    out += std::to_string(row + 1);
    out += ";1H\x1b[2K";
    out += cutToColumns(hintLine, window.cells.columns);
    writeToTerminal(out);
  }

  // The first `columns` characters of a UTF-8 line.
  static std::string cutToColumns(const std::string& line, int columns) {
    std::size_t end = 0;
    for (int taken = 0; end < line.size() && taken < columns; ++taken) {
      ++end;
      while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0U) == 0x80U) ++end;
    }
    return line.substr(0, end);
  }

  // Ctrl+C ends the run; a resize or a resume redraws everything at the next
  // presentation. False while the terminal belongs to the shell: the program
  // then neither draws nor reads keys.
  bool takeSignals() {
    if (interruptRequested()) throw ProgramEnd{kInterruptStatus, ""};
    if (takeResumed()) {
      // The shell may have set its own modes meanwhile (after a SIGSTOP the
      // program had no chance to give the terminal back).
      takeBack = true;
    }
    if (takeBack || !terminalHeld()) {
      // Continued in the background: the program waits, neither drawing
      // nor reading, until the shell brings it to the front. (Stopping
      // itself again would need the shell to see the stop, which it does
      // not when the program runs under a script of the job.)
      if (!inForeground()) return false;
      takeTerminalBack();
      takeBack = false;
      stale = true;
    }
    if (takeSizeChanged()) {
      const WindowSize newWindow = queryWindowSize();
      if (!(newWindow.cells == window.cells) || newWindow.widthPx != window.widthPx ||
          newWindow.heightPx != window.heightPx) {
        window = newWindow;
        const CellSizePx newCell =
            cellSizeOf(window.cells, window.widthPx, window.heightPx, how.replies);
        if (newCell.widthPx > 0) cell = newCell;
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
      if (how.protocol->boundedByTerminal && how.replies.sixelWidthPx > 0) {
        largestWidth = std::min(largestWidth, how.replies.sixelWidthPx);
        largestHeight = std::min(largestHeight, how.replies.sixelHeightPx);
      }
      const ImagePlacement placement =
          placeImage(window.cells, cell, *how.protocol, largestWidth, largestHeight);
      if (placement.columns > 0) {
        // The cells around the image are cleared once, when it moves; the
        // terminal may drop the images it holds with them.
        const bool cleared = stale || !(placement == shownPlacement);
        if (cleared) {
          out += "\x1b[0m\x1b[2J";
          images->forget();
        }
        out += images->show(screen, placement, cell);
        if (!out.empty()) writeToTerminal(out);
        shownPlacement = placement;
        usedRowsEnd = placement.top + placement.rows;
        if (cleared) writeHintLine();
        shown = TerminalFrame{};
        finishPresentation(screen, Clock::now());
        return;
      }
      if (shownPlacement.columns > 0) {
        out += images->removal();
        shownPlacement = ImagePlacement{};
        images->forget();
      }
    }
    if (stale) shown = TerminalFrame{};
    const TerminalFrame& next = cachedFrame(screen);
    const bool cleared = !(shown.size == next.size) || shown.top != next.top ||
                         shown.height != next.height || shown.left != next.left ||
                         shown.width != next.width || shown.cells.size() != next.cells.size();
    out += frameUpdate(shown, next, how.depth);
    if (!out.empty()) writeToTerminal(out);
    shown = next;
    usedRowsEnd = next.top + next.height;
    if (cleared) writeHintLine();
    finishPresentation(screen, now);
  }

  // The screen in character cells at the terminal's size.
  const TerminalFrame& cachedFrame(const ScreenView& screen) {
    const std::uint64_t key = screenFingerprint(screen);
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
    throw ProgramEnd{kHangupStatus,
                     std::string("dalmoret: ") + translate("the terminal was closed")};
  }

  struct CachedFrame {
    bool valid = false;
    std::uint64_t key = 0;
    TerminalFrame frame;
  };

  Presentation how;
  std::optional<ImageOutput> images;  // with an image protocol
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
  PollPacer pacer;
  KeyDecoder decoder;
  std::deque<Text> keys;
  // Raw mode reads return at once: 0 bytes means nothing typed, unless the
  // terminal was just reported readable, which then means it hung up.
  bool inputWaiting = true;
  bool readableSeen = false;
  std::optional<TypedDesign> shownDesign;
  // The hint naming the host's keys, or the note of the last one pressed,
  // and the end of the rows the screen takes, where the hint may follow.
  std::string hintLine = hostKeysHint(Clipboard::none);
  bool noteShown = false;
  int usedRowsEnd = 0;
};

}  // namespace

bool terminalAvailable() { return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1; }

int runTerminal(const TerminalOptions& options, const std::string& defaultPictureDir,
                ProgramRunner runProgram) {
  if (!terminalAvailable()) {
    std::cerr << "dalmoret: "
              << translate(
                     "--terminal needs standard input and standard output to be a "
                     "terminal;\nuse --headless or --calc to run without one.\n");
    return exitCode(ExitStatus::usage);
  }
  const char* term = std::getenv("TERM");
  const std::string unusable = unusableTerminalReason(term);
  if (!unusable.empty()) {
    std::cerr << "dalmoret: "
              << translate("{1};\nset TERM to your terminal's type, or use --headless or --calc.",
                           {unusable})
              << "\n";
    return exitCode(ExitStatus::usage);
  }
  const Result<Done> entered =
      enterPictureDirectory(options.pictureDir.value_or(defaultPictureDir));
  if (!entered.ok()) {
    std::cerr << "dalmoret: " << entered.refusal() << "\n";
    return exitCode(ExitStatus::failure);
  }
  std::cout.flush();

  ProgramOutcome outcome;
  RunEnder ended = RunEnder::program;
  {
    TerminalSession session;
    if (!session.ready()) {
      std::cerr << "dalmoret: " << translate("cannot set up the terminal") << "\n";
      return exitCode(ExitStatus::usage);
    }
    Presentation presentation{colourDepthOf(std::getenv("COLORTERM"), term),
                              characterSetOf(term, localeIsUtf8()),
                              nullptr,
                              {},
                              false};
    // Inside tmux a kitty command is sent only through its passthrough, and
    // only when that is on: tmux itself would take it for a pane title.
    const char* tmux = std::getenv("TMUX");
    const bool insideTmux = tmux != nullptr && *tmux != '\0';
    presentation.throughTmux = insideTmux;
    const KittyQuery kittyQuery = !insideTmux                ? KittyQuery::plain
                                  : tmuxPassthroughAllowed() ? KittyQuery::throughTmux
                                                             : KittyQuery::none;
    std::string typed;
    if (options.graphics != GraphicsChoice::blocks) {
      presentation.replies = probeTerminal(kittyQuery, typed);
    }
    const WindowSize window = queryWindowSize();
    presentation.protocol = chooseProtocol(
        options.graphics, presentation.replies,
        cellSizeOf(window.cells, window.widthPx, window.heightPx, presentation.replies));
    TerminalHost host(std::move(presentation));
    host.takeTyped(typed);
    try {
      outcome = runProgram(host);
    } catch (const ProgramEnd& end) {
      // Ctrl+C, or the terminal hung up.
      ended = RunEnder::host;
      outcome.status = exitCode(end.status);
      outcome.report = end.report;
    }
  }
  // The terminal is restored here.
  return finishRun(outcome, ended, std::cout, std::cerr);
}

}  // namespace dalmoret
