// SPDX-License-Identifier: MIT
#include "render/palette_png.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/headless/png_file.hpp"

namespace dalmoret {
namespace {

RgbImage decoded(const std::string& png) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("dalmoret-palette-" + std::to_string(getpid()) + ".png");
  std::ofstream(path, std::ios::binary) << png;
  Result<RgbImage> image = readRgbPng(path.string());
  std::filesystem::remove(path);
  EXPECT_TRUE(image.ok()) << image.refusal();
  return image.ok() ? std::move(image).value() : RgbImage{};
}

// An image of an odd width (rows end inside a byte at every depth) that uses
// every entry of a palette of `colours`, some rows repeating the one above.
IndexedImage stripes(std::size_t colours) {
  IndexedImage image{13, 5, {}, {}};
  for (std::size_t entry = 0; entry < colours; ++entry) {
    const auto level = static_cast<std::uint8_t>(entry * 15);
    image.palette.push_back({level, static_cast<std::uint8_t>(255 - level), 85});
  }
  for (int y = 0; y < image.heightPx; ++y) {
    for (int x = 0; x < image.widthPx; ++x) {
      image.indexes.push_back(static_cast<std::uint8_t>((x + y / 2) % static_cast<int>(colours)));
    }
  }
  return image;
}

TEST(PalettePng, DecodesToItsPixelsAtTheDepthItsPaletteNeeds) {
  struct Case {
    std::size_t colours;
    int bitDepth;
  };
  for (const Case test :
       {Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{4, 2}, Case{5, 4}, Case{16, 4}}) {
    const IndexedImage image = stripes(test.colours);
    RgbImage expected{image.widthPx, image.heightPx, {}};
    for (const std::uint8_t index : image.indexes) expected.pixels.push_back(image.palette[index]);
    for (const PngCompression compression : {PngCompression::standard, PngCompression::quick}) {
      const std::string png = palettePng(image, compression);
      ASSERT_GT(png.size(), 33u) << test.colours << " colours";
      // The header's bit depth follows the signature, the chunk's length and
      // type, the width and the height.
      EXPECT_EQ(png[24], test.bitDepth) << test.colours << " colours";
      EXPECT_EQ(decoded(png), expected) << test.colours << " colours";
    }
  }
}

TEST(PalettePng, NoBytesForAnImageItCannotHold) {
  IndexedImage tooMany = stripes(16);
  tooMany.palette.push_back({1, 2, 3});
  IndexedImage noPalette = stripes(2);
  noPalette.palette.clear();
  IndexedImage shortPixels = stripes(2);
  shortPixels.indexes.pop_back();
  for (const IndexedImage& image : {tooMany, noPalette, shortPixels, IndexedImage{}}) {
    EXPECT_EQ(palettePng(image, PngCompression::quick), "");
  }
}

}  // namespace
}  // namespace dalmoret
