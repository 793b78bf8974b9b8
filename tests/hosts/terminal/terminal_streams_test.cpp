// SPDX-License-Identifier: MIT
// The terminal host's image streams, end to end: the program in a pseudo
// terminal, what it sends decoded as the terminal would show it.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "hosts/headless/png_file.hpp"
#include "support/image_stream_decoder.hpp"
#include "support/run_command.hpp"
#include "support/terminal_picture_compare.hpp"

namespace dalmoret {
namespace {

namespace picture = terminal_picture;

// The headless host's picture of the same screen, from the same files.
RgbImage headlessCalculatedData() {
  const std::filesystem::path shots =
      std::filesystem::temp_directory_path() / ("dalmoret-image-test-" + std::to_string(getpid()));
  support::runCommand(std::string(DALMORET_BINARY) + " --headless --shots '" + shots.string() +
                      "' --keys 'x220{Enter}12{Enter}1{Enter}x{shot calculated}' 2>&1");
  Result<RgbImage> image = readRgbPng((shots / "calculated.png").string());
  std::filesystem::remove_all(shots);
  EXPECT_TRUE(image.ok()) << image.refusal();
  return image.ok() ? std::move(image).value() : RgbImage{};
}

// What a terminal of 64x25 cells of 10x20 pixels shows after `stream`.
RgbImage shownAfter(const std::string& stream, int* sizeMismatches = nullptr) {
  support::ImageStreamDecoder decoder(10, 20, 64, 25);
  decoder.feed(stream);
  if (sizeMismatches != nullptr) *sizeMismatches = decoder.sizeMismatches;
  return decoder.shown();
}

// 64x25 cells of 10x20 pixels: a 640x480 screen area (sixel and iTerm2 keep
// off the last row, which leaves the same). Row 23 holds the blinking key
// prompt.
picture::Comparison compareShown(const RgbImage& expected, const RgbImage& shown) {
  const picture::Area area = picture::areaNotBlack(shown);
  if (area.width != 640 || area.height != 480) {
    return {0, 1,
            "the screen area is " + std::to_string(area.width) + "x" + std::to_string(area.height)};
  }
  return picture::compareAtCentres(expected, shown, area, 23);
}

// True when `stream`, read so far, shows `expected`. A stream paused in the
// middle of an image does not, whatever of it can be decoded.
bool showsPicture(const std::string& stream, const RgbImage& expected) {
  int sizeMismatches = 0;
  const RgbImage shown = shownAfter(stream, &sizeMismatches);
  return sizeMismatches == 0 && compareShown(expected, shown).wrong == 0;
}

// Runs the program in a pseudo terminal of 64x25 cells of 10x20 pixels,
// types a calculation up to the calculated-data screen, reads until the
// terminal shows `expected` and then until the program has written `later`
// (unless empty; a minute at most for both: the sanitizer build encodes and
// writes images slowly), ends the program with Ctrl+C and returns everything
// it wrote.
std::string runToCalculatedData(const std::string& graphics, const RgbImage& expected,
                                const std::string& later) {
  winsize size{};
  size.ws_col = 64;
  size.ws_row = 25;
  size.ws_xpixel = 640;
  size.ws_ypixel = 500;
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    execl(DALMORET_BINARY, DALMORET_BINARY, "--terminal", ("--graphics=" + graphics).c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string output;
  bool closed = false;
  // Reads what arrives within `waitMs`; false when nothing did.
  const auto readSome = [&](int waitMs) {
    pollfd ready{terminal, POLLIN, 0};
    if (closed || poll(&ready, 1, waitMs) <= 0) return false;
    char bytes[65536];
    const ssize_t count = read(terminal, bytes, sizeof bytes);
    if (count <= 0) {
      closed = true;
      return false;
    }
    output.append(bytes, static_cast<std::size_t>(count));
    return true;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  const auto beforeDeadline = [&] { return std::chrono::steady_clock::now() < deadline; };
  // The program writes only once it has set up the terminal, which keeps
  // the keys typed from then on.
  while (!closed && output.empty() && beforeDeadline()) readSome(20);
  const std::string keys = "x220\r12\r1\rx";
  EXPECT_EQ(write(terminal, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  // The stream is looked at whenever it pauses: between two frames.
  std::size_t lookedAt = 0;
  while (!closed && beforeDeadline()) {
    if (readSome(100) || output.size() == lookedAt) continue;
    lookedAt = output.size();
    if (showsPicture(output, expected)) break;
  }
  const std::size_t shownAt = output.size();
  while (!later.empty() && !closed && beforeDeadline() &&
         output.find(later, shownAt) == std::string::npos) {
    readSome(100);
  }
  EXPECT_EQ(write(terminal, "\x03", 1), 1);
  // Read on until the program has closed the terminal: it may be in the
  // middle of writing an image. A process that has closed its terminal may
  // take a while longer to end (the sanitizers' checks at exit, a loaded
  // machine).
  int status = 0;
  for (int tries = 0; tries < 3000 && waitpid(child, &status, WNOHANG) == 0; ++tries) {
    if (closed) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else {
      readSome(20);
    }
  }
  close(terminal);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << "status " << status;
  return output;
}

TEST(TerminalImage, KittySixelAndItermStreamsShowTheHeadlessPicture) {
  const RgbImage expected = headlessCalculatedData();
  for (const std::string graphics : {"kitty", "sixel", "iterm"}) {
    // A kitty image shown again (the blinking prompt) is only placed again.
    const std::string stream =
        runToCalculatedData(graphics, expected, graphics == "kitty" ? "\x1b_Ga=p" : "");
    int sizeMismatches = 0;
    const RgbImage shown = shownAfter(stream, &sizeMismatches);
    EXPECT_EQ(sizeMismatches, 0) << graphics;
    const picture::Comparison result = compareShown(expected, shown);
    EXPECT_EQ(result.wrong, 0) << graphics << ": " << result.firstWrong;
    if (result.wrong != 0) {
      const std::string actual =
          (std::filesystem::temp_directory_path() / ("dalmoret-" + graphics + "-actual.png"))
              .string();
      EXPECT_TRUE(writeRgbPng(shown, actual).ok()) << actual;
    }
    EXPECT_EQ(result.checked, 320 * 192) << graphics;
    if (graphics == "kitty") {
      // An image shown again (the blinking prompt) is only placed again, by
      // the id it was sent under.
      std::set<std::string> sent;
      int placements = 0;
      for (std::size_t at = 0; (at = stream.find("\x1b_Ga=", at)) != std::string::npos; ++at) {
        const char action = stream[at + 5];
        const std::size_t idAt = stream.find(",i=", at) + 3;
        const std::string id = stream.substr(idAt, stream.find(',', idAt) - idAt);
        if (action == 'T') sent.insert(id);
        if (action != 'p') continue;
        ++placements;
        EXPECT_TRUE(sent.contains(id)) << "image " << id << " placed before it was sent";
      }
      EXPECT_GT(placements, 0);
    }
  }
}

}  // namespace
}  // namespace dalmoret
