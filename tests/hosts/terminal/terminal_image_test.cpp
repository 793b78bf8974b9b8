#include "hosts/terminal/terminal_image.hpp"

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
#include <vector>

#include "hosts/headless/png_file.hpp"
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
      // 800x1200 pixels: the width decides, 800x600.
      {"tall window",
       {80, 60},
       {10, 20},
       ImageProtocol::iterm,
       {0, 15, 80, 30, 800, 600, 0, 0, 800, 600}},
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

// An iTerm2 image that follows another is sent only over the rows of cells
// that changed, at their place.
TEST(TerminalImage, SendsOnlyTheRowsOfCellsThatChanged) {
  // 4x5 cells of 10x20 pixels from column 3, row 2 of the terminal.
  const ImagePlacement placement{2, 1, 4, 5, 40, 100, 0, 0, 40, 100};
  const std::vector<std::uint8_t> shown(40 * 100 * 4, 0);
  struct Case {
    int firstChangedY;
    int lastChangedY;
    std::string cursor;  // where the part sent starts
    int rows;
  };
  const std::vector<Case> cases{{0, 0, "\x1b[2;3H", 1},
                                {45, 79, "\x1b[4;3H", 2},
                                {19, 20, "\x1b[2;3H", 2},
                                {99, 99, "\x1b[6;3H", 1}};
  for (const Case& testCase : cases) {
    std::vector<std::uint8_t> next = shown;
    for (int y = testCase.firstChangedY; y <= testCase.lastChangedY; ++y) {
      next[static_cast<std::size_t>(y * 40 + 7) * 4] = 255;
    }
    const std::string out = changedRowsUpdate(shown, next, placement, ImageProtocol::iterm);
    EXPECT_TRUE(out.starts_with(testCase.cursor))
        << testCase.firstChangedY << ": " << out.substr(0, 60);
    EXPECT_NE(out.find("height=" + std::to_string(testCase.rows) + ";"), std::string::npos)
        << testCase.firstChangedY << ": " << out.substr(0, 60);
  }
  EXPECT_EQ(changedRowsUpdate(shown, shown, placement, ImageProtocol::iterm), "");
}

// Base64 as the kitty protocol carries it.
std::vector<std::uint8_t> base64Decode(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  unsigned buffer = 0;
  int bits = 0;
  for (const char character : text) {
    int value = -1;
    if (character >= 'A' && character <= 'Z') value = character - 'A';
    if (character >= 'a' && character <= 'z') value = character - 'a' + 26;
    if (character >= '0' && character <= '9') value = character - '0' + 52;
    if (character == '+') value = 62;
    if (character == '/') value = 63;
    if (value < 0) continue;
    buffer = (buffer << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xFF));
    }
  }
  return bytes;
}

int keyValue(const std::string& control, const std::string& key) {
  const std::size_t at = ("," + control).find("," + key + "=");
  if (at == std::string::npos) return -1;
  return std::atoi(control.c_str() + at + key.size() + 1);
}

// The last complete kitty image in `stream`. Each chunk is base64 of its own.
RgbImage lastKittyImage(const std::string& stream) {
  RgbImage image;
  int width = 0, height = 0, format = 0;
  std::vector<std::uint8_t> bytes;
  std::size_t at = 0;
  while ((at = stream.find("\x1b_G", at)) != std::string::npos) {
    const std::size_t end = stream.find("\x1b\\", at);
    if (end == std::string::npos) break;
    const std::string body = stream.substr(at + 3, end - at - 3);
    at = end + 2;
    const std::size_t separator = body.find(';');
    const std::string control = body.substr(0, separator);
    if (keyValue(control, "s") > 0) {
      width = keyValue(control, "s");
      height = keyValue(control, "v");
      format = keyValue(control, "f");
      bytes.clear();
    }
    if (separator != std::string::npos) {
      const std::vector<std::uint8_t> chunk = base64Decode(body.substr(separator + 1));
      bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
    if (keyValue(control, "m") == 0 && width > 0) {
      const std::size_t step = format == 24 ? 3 : 4;
      if (bytes.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * step)
        continue;
      image = {width, height, {}};
      for (std::size_t index = 0; index < bytes.size(); index += step) {
        image.pixels.push_back({bytes[index], bytes[index + 1], bytes[index + 2]});
      }
    }
  }
  return image;
}

// The last complete sixel image in `stream`, on black.
RgbImage lastSixelImage(const std::string& stream) {
  const std::size_t start = stream.rfind("\x1bP");
  const std::size_t introducer = stream.find('q', start);
  const std::size_t end = stream.find("\x1b\\", start);
  if (start == std::string::npos || introducer == std::string::npos || end == std::string::npos)
    return {};
  std::vector<Rgb> palette(256);
  std::vector<std::vector<Rgb>> rows;
  int width = 0, height = 0, x = 0, band = 0;
  Rgb colour{};
  std::size_t at = introducer + 1;
  const auto number = [&]() {
    int value = 0;
    while (at < end && stream[at] >= '0' && stream[at] <= '9')
      value = value * 10 + stream[at++] - '0';
    return value;
  };
  const auto numbers = [&]() {
    std::vector<int> values{number()};
    while (at < end && stream[at] == ';') {
      ++at;
      values.push_back(number());
    }
    return values;
  };
  while (at < end) {
    const char command = stream[at++];
    if (command == '"') {
      const std::vector<int> raster = numbers();
      if (raster.size() == 4) {
        width = raster[2];
        height = raster[3];
      }
    } else if (command == '#') {
      const std::vector<int> values = numbers();
      const std::size_t index = static_cast<std::size_t>(values[0]) % palette.size();
      if (values.size() == 5 && values[1] == 2) {
        const auto level = [](int percent) {
          return static_cast<std::uint8_t>((percent * 255 + 50) / 100);
        };
        palette[index] = {level(values[2]), level(values[3]), level(values[4])};
      }
      colour = palette[index];
    } else if (command == '$') {
      x = 0;
    } else if (command == '-') {
      x = 0;
      ++band;
    } else if (command == '!' || (command >= '?' && command <= '~')) {
      int count = 1;
      char bits = command;
      if (command == '!') {
        count = number();
        bits = stream[at++];
      }
      for (int repeat = 0; repeat < count; ++repeat, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
          if (((bits - '?') >> bit & 1) == 0) continue;
          const std::size_t y = static_cast<std::size_t>(band * 6 + bit);
          if (rows.size() <= y) rows.resize(y + 1);
          if (rows[y].size() <= static_cast<std::size_t>(x))
            rows[y].resize(static_cast<std::size_t>(x) + 1);
          rows[y][static_cast<std::size_t>(x)] = colour;
        }
      }
    }
  }
  RgbImage image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int column = 0; column < width; ++column) {
      const bool set = static_cast<std::size_t>(y) < rows.size() &&
                       static_cast<std::size_t>(column) < rows[static_cast<std::size_t>(y)].size();
      image.pixels.push_back(
          set ? rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(column)] : Rgb{0, 0, 0});
    }
  }
  return image;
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

TEST(TerminalImage, KittyAndSixelStreamsShowTheHeadlessPicture) {
  const RgbImage expected = headlessCalculatedData();
  for (const std::string graphics : {"kitty", "sixel"}) {
    const std::string stream = runToCalculatedData(graphics);
    const RgbImage shown = graphics == "kitty" ? lastKittyImage(stream) : lastSixelImage(stream);
    ASSERT_GT(shown.widthPx, 0) << graphics << ": no image in " << stream.size() << " bytes";
    // 64x25 cells of 10x20 pixels: a 640x480 screen area (sixel keeps off
    // the last row, which leaves the same).
    EXPECT_EQ(shown.widthPx, 640) << graphics;
    EXPECT_EQ(shown.heightPx, 480) << graphics;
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
