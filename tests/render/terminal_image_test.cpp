// SPDX-License-Identifier: MIT
#include "render/terminal_image.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "render/terminal_image_output.hpp"
#include "render/terminal_kitty.hpp"
#include "support/image_stream_decoder.hpp"
#include "support/terminal_picture_compare.hpp"

namespace dalmoret {
namespace {

TEST(TerminalImage, PlacesTheLargest4To3AreaCentred) {
  struct Case {
    const char* name;
    TerminalSize size;
    CellSizePx cell;
    const ImageProtocol* protocol;
    ImagePlacement expected;
  };
  const std::vector<Case> cases{
      // 1000x800 pixels: 1000x750 fits, in 100x38 cells (760 pixels).
      {"wide window",
       {100, 40},
       {10, 20},
       &kKittyImages,
       {0, 1, 100, 38, 1000, 760, 0, 5, 1000, 750}},
      // Sixel keeps off the last row (1000x780 pixels give 1000x750 again) and
      // centres the screen in the 756 rows of whole six-row bands.
      {"sixel", {100, 40}, {10, 20}, &kSixelImages, {0, 0, 100, 38, 1000, 756, 0, 3, 1000, 750}},
      // 800x1200 pixels: the width decides, 800x600, off the last row.
      {"tall window", {80, 60}, {10, 20}, &kItermImages, {0, 14, 80, 30, 800, 600, 0, 0, 800, 600}},
      // A huge terminal: no larger than 1920x1440, centred.
      {"huge",
       {65535, 65535},
       {10, 20},
       &kKittyImages,
       {32671, 32731, 192, 72, 1920, 1440, 0, 0, 1920, 1440}},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(placeImage(testCase.size, testCase.cell, *testCase.protocol, kLargestImageWidthPx,
                         kLargestImageHeightPx),
              testCase.expected)
        << testCase.name;
  }
  EXPECT_EQ(placeImage({15, 10}, {10, 20}, kKittyImages, 1920, 1440).columns, 0);
  EXPECT_EQ(placeImage({100, 40}, {0, 0}, kKittyImages, 1920, 1440).columns, 0);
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
    for (const ImageProtocol* protocolUsed : {&kKittyImages, &kSixelImages, &kItermImages}) {
      const ImageProtocol& protocol = *protocolUsed;
      const std::string name = std::string(protocol.name) + " at " +
                               std::to_string(terminal.cell.heightPx) + " pixels a row";
      const ImagePlacement placement = placeImage(terminal.size, terminal.cell, protocol,
                                                  kLargestImageWidthPx, kLargestImageHeightPx);
      ASSERT_GT(placement.columns, 0) << name;
      PatternScreen screen;
      const PatternScreen first = screen;
      ImageOutput output(protocol, false);
      support::ImageStreamDecoder decoder(terminal.cell.widthPx, terminal.cell.heightPx,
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
      if (protocolUsed == &kKittyImages) {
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

}  // namespace
}  // namespace dalmoret
