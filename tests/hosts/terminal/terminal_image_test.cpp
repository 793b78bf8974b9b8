// SPDX-License-Identifier: MIT
#include "hosts/terminal/terminal_image.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "hosts/headless/png_file.hpp"
#include "hosts/terminal/image_stream_decoder.hpp"
#include "hosts/terminal/terminal_image_output.hpp"
#include "hosts/terminal/terminal_kitty.hpp"
#include "support/run_command.hpp"
#include "support/terminal_picture_compare.hpp"

namespace dalmoret {
namespace {

namespace picture = terminal_picture;

TEST(TerminalImage, PlacesTheLargest4To3AreaCentred) {
  struct Case {
    const char* name;
    TerminalSize size;
    CellSizePx cell;
    ImageProtocol protocol;
    ImagePlacement expected;
  };
  const std::vector<Case> cases{
      // 1000x800 pixels: 1000x750 fits, in 100x38 cells (760 pixels).
      {"wide window",
       {100, 40},
       {10, 20},
       ImageProtocol::kitty,
       {0, 1, 100, 38, 1000, 760, 0, 5, 1000, 750}},
      // Sixel keeps off the last row (1000x780 pixels give 1000x750 again) and
      // centres the screen in the 756 rows of whole six-row bands.
      {"sixel",
       {100, 40},
       {10, 20},
       ImageProtocol::sixel,
       {0, 0, 100, 38, 1000, 756, 0, 3, 1000, 750}},
      // 800x1200 pixels: the width decides, 800x600, off the last row.
      {"tall window",
       {80, 60},
       {10, 20},
       ImageProtocol::iterm,
       {0, 14, 80, 30, 800, 600, 0, 0, 800, 600}},
      // A huge terminal: no larger than 1920x1440, centred.
      {"huge",
       {65535, 65535},
       {10, 20},
       ImageProtocol::kitty,
       {32671, 32731, 192, 72, 1920, 1440, 0, 0, 1920, 1440}},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(placeImage(testCase.size, testCase.cell, testCase.protocol, kLargestImageWidthPx,
                         kLargestImageHeightPx),
              testCase.expected)
        << testCase.name;
  }
  EXPECT_EQ(placeImage({15, 10}, {10, 20}, ImageProtocol::kitty, 1920, 1440).columns, 0);
  EXPECT_EQ(placeImage({100, 40}, {0, 0}, ImageProtocol::kitty, 1920, 1440).columns, 0);
}

// A graphics screen whose pixels differ from their neighbours in a pattern
// of their own, in the frame's colours.
struct PatternScreen {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kScreenWidthPx * kScreenHeightPx);
  std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(kMaxTextColumns * kTextRows, ' ');
  std::array<Rgb, 4> colours{Rgb{85, 85, 85}, Rgb{85, 255, 255}, Rgb{255, 85, 255},
                             Rgb{255, 255, 255}};
  PatternScreen() {
    unsigned seed = 2024;
    for (std::uint8_t& pixel : pixels) {
      seed = seed * 1103515245u + 12345u;
      pixel = static_cast<std::uint8_t>((seed >> 16) & 3);
    }
  }
  ScreenView view() const { return {true, pixels.data(), colours, 40, cells.data(), 1}; }
};

// The terminal's text area as it should look with the screen at `placement`.
RgbImage expectedTerminal(const ScreenView& view, const ImagePlacement& placement, CellSizePx cell,
                          TerminalSize size) {
  RgbImage image{size.columns * cell.widthPx, size.rows * cell.heightPx, {}};
  image.pixels.assign(static_cast<std::size_t>(image.widthPx * image.heightPx), Rgb{});
  const IndexedImage indexed = indexedImage(view, placement);
  for (int y = 0; y < indexed.heightPx; ++y) {
    for (int x = 0; x < indexed.widthPx; ++x) {
      const std::size_t at = static_cast<std::size_t>(
          (placement.top * cell.heightPx + y) * image.widthPx + placement.left * cell.widthPx + x);
      image.pixels[at] =
          indexed.palette[indexed.indexes[static_cast<std::size_t>(y * indexed.widthPx + x)]];
    }
  }
  return image;
}

int wrongPixels(const RgbImage& expected, const RgbImage& shown) {
  if (expected.widthPx != shown.widthPx || expected.heightPx != shown.heightPx) return -1;
  int wrong = 0;
  for (std::size_t index = 0; index < expected.pixels.size(); ++index) {
    if (!(terminal_picture::nearestStandardColour(shown.pixels[index]) == expected.pixels[index]))
      ++wrong;
  }
  return wrong;
}

// Each protocol's stream, decoded as the terminal would, shows every pixel
// of every screen in turn: the first, a change of one text row, the first
// again (a blink), other colours, a change in the last row of cells.
TEST(TerminalImage, StreamsDecodeBackToThePictureWithNoWrongPixel) {
  struct Terminal {
    TerminalSize size;
    CellSizePx cell;
  };
  for (const Terminal terminal : {Terminal{{64, 25}, {10, 20}}, Terminal{{80, 30}, {9, 15}}}) {
    for (const ImageProtocol protocol :
         {ImageProtocol::kitty, ImageProtocol::sixel, ImageProtocol::iterm}) {
      const std::string name = std::to_string(static_cast<int>(protocol)) + " at " +
                               std::to_string(terminal.cell.heightPx) + " pixels a row";
      const ImagePlacement placement = placeImage(terminal.size, terminal.cell, protocol,
                                                  kLargestImageWidthPx, kLargestImageHeightPx);
      ASSERT_GT(placement.columns, 0) << name;
      PatternScreen screen;
      const PatternScreen first = screen;
      ImageOutput output(protocol, false);
      terminal_test::ImageStreamDecoder decoder(terminal.cell.widthPx, terminal.cell.heightPx,
                                                terminal.size.columns, terminal.size.rows);
      std::vector<std::size_t> sizes;
      const auto showAndCheck = [&](const char* step) {
        const std::string out = output.show(screen.view(), placement, terminal.cell);
        sizes.push_back(out.size());
        decoder.feed(out);
        EXPECT_EQ(
            wrongPixels(expectedTerminal(screen.view(), placement, terminal.cell, terminal.size),
                        decoder.shown()),
            0)
            << name << ", " << step;
      };
      showAndCheck("first");
      for (int y = 96; y < 104; ++y) {
        for (int x = 40; x < 120; ++x) screen.pixels[static_cast<std::size_t>(y * 320 + x)] ^= 1;
      }
      showAndCheck("one text row changed");
      const int transmissions = decoder.kittyTransmissions;
      screen = first;
      showAndCheck("the first again");
      if (protocol == ImageProtocol::kitty) {
        EXPECT_EQ(decoder.kittyTransmissions, transmissions) << "an image kept is sent again";
      }
      EXPECT_EQ(output.show(screen.view(), placement, terminal.cell), "") << name;
      screen.colours[0] = Rgb{0, 0, 0};
      showAndCheck("other colours");
      screen.pixels.back() ^= 2;
      showAndCheck("the last row of cells changed");
      EXPECT_EQ(decoder.sizeMismatches, 0) << name;
      // A change of a few rows costs a small part of the whole image.
      EXPECT_LT(sizes[1] * 4, sizes[0]) << name;
      EXPECT_LT(sizes[4] * 4, sizes[0]) << name;
    }
  }
}

TEST(TerminalImage, TmuxPassesKittyCommandsThroughWithEscapesDoubled) {
  EXPECT_EQ(tmuxPassthrough("\x1b[3;4H\x1b_Ga=p,i=1\x1b\\"),
            "\x1b[3;4H\x1bPtmux;\x1b\x1b_Ga=p,i=1\x1b\x1b\\\x1b\\");
  EXPECT_EQ(tmuxPassthrough(""), "");
}

// Runs the program in a pseudo terminal of 64x25 cells of 10x20 pixels,
// types a calculation up to the calculated-data screen, ends it with Ctrl+C
// and returns everything it wrote.
std::string runToCalculatedData(const std::string& graphics) {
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
  // Reads for `duration`, or until the program has closed the terminal.
  bool closed = false;
  const auto readFor = [&](std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    while (!closed && std::chrono::steady_clock::now() < until) {
      pollfd ready{terminal, POLLIN, 0};
      if (poll(&ready, 1, 20) <= 0) continue;
      char bytes[65536];
      const ssize_t count = read(terminal, bytes, sizeof bytes);
      if (count <= 0) {
        closed = true;
        return;
      }
      output.append(bytes, static_cast<std::size_t>(count));
    }
  };
  readFor(std::chrono::milliseconds(3000));
  for (const std::string keys : {"x", "220\r", "12\r", "1\r", "x"}) {
    EXPECT_EQ(write(terminal, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    readFor(std::chrono::milliseconds(1000));
  }
  readFor(std::chrono::milliseconds(2000));
  EXPECT_EQ(write(terminal, "\x03", 1), 1);
  // Read on until the program has closed the terminal: it may be in the
  // middle of writing an image.
  int status = 0;
  // Up to a minute: the sanitizer build encodes and writes images slowly. A
  // process that has closed its terminal may take a while longer to end (the
  // sanitizers' checks at exit, a loaded machine).
  for (int tries = 0; tries < 3000 && waitpid(child, &status, WNOHANG) == 0; ++tries) {
    if (closed) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else {
      readFor(std::chrono::milliseconds(20));
    }
  }
  close(terminal);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << "status " << status;
  return output;
}

// The headless host's picture of the same screen, from the same files.
RgbImage headlessCalculatedData() {
  const std::filesystem::path shots =
      std::filesystem::temp_directory_path() / ("dalmoret-image-test-" + std::to_string(getpid()));
  support::runCommand(std::string(DALMORET_BINARY) + " --headless --shots '" + shots.string() +
                      "' --keys 'x220{Enter}12{Enter}1{Enter}x{shot calculated}' 2>&1");
  RgbImage image = readRgbPng((shots / "calculated.png").string());
  std::filesystem::remove_all(shots);
  return image;
}

TEST(TerminalImage, KittySixelAndItermStreamsShowTheHeadlessPicture) {
  const RgbImage expected = headlessCalculatedData();
  for (const std::string graphics : {"kitty", "sixel", "iterm"}) {
    const std::string stream = runToCalculatedData(graphics);
    terminal_test::ImageStreamDecoder decoder(10, 20, 64, 25);
    decoder.feed(stream);
    const RgbImage shown = decoder.shown();
    EXPECT_EQ(decoder.sizeMismatches, 0) << graphics;
    // 64x25 cells of 10x20 pixels: a 640x480 screen area (sixel and iTerm2
    // keep off the last row, which leaves the same).
    const picture::Area area = picture::areaNotBlack(shown);
    EXPECT_EQ(area.width, 640) << graphics;
    EXPECT_EQ(area.height, 480) << graphics;
    // Row 23 holds the blinking key prompt.
    const picture::Comparison result = picture::compareAtCentres(expected, shown, area, 23);
    EXPECT_EQ(result.wrong, 0) << graphics << ": " << result.firstWrong;
    if (result.wrong != 0) {
      writeRgbPng(
          shown, (std::filesystem::temp_directory_path() / ("dalmoret-" + graphics + "-actual.png"))
                     .string());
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
