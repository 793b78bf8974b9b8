#pragma once

// The screen as pixels, and PNG files of it. A graphics screen becomes
// 320x200 pixels in the colours its view names; the text screen becomes 8x8
// glyph cells, light grey on black: 640x200 at 80 columns, 320x200 at 40.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host.hpp"

namespace dalmoret {

// An RGB picture, row by row: pixels[y * widthPx + x].
struct RgbImage {
  int widthPx = 0;
  int heightPx = 0;
  std::vector<Rgb> pixels;
  bool operator==(const RgbImage&) const = default;
};

// A picture of at most four colours: each pixel the index of its colour.
struct PaletteImage {
  int widthPx = 0;
  int heightPx = 0;
  std::vector<std::uint8_t> indexes;  // 0-3, row by row
  std::array<Rgb, 4> colours{};
};

// A PNG file could not be read or written. what() names the file and why.
class PngError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The pixels a user sees for `view`, as colour indexes and as RGB.
PaletteImage paletteScreen(const ScreenView& view);
RgbImage renderScreen(const ScreenView& view);

// Writes `image` as an 8-bit RGB PNG at `path`, replacing any file there.
// Throws PngError when the file cannot be written; no partial file is left
// behind then.
void writeRgbPng(const RgbImage& image, const std::string& path);

// Writes the screen as a 2-bit palette PNG at `path`; decoded, it gives
// renderScreen(view). The file is written under a new temporary name in the
// same directory and renamed over `path`, so a symbolic link there is
// replaced, never followed, and a failure (PngError) leaves no partial file.
void writeScreenPng(const ScreenView& view, const std::string& path);

// Decodes any PNG (any bit depth, palette, grey or alpha) to 8-bit RGB; alpha
// is composed over black. Throws PngError when the file is missing or broken.
RgbImage readRgbPng(const std::string& path);

}  // namespace dalmoret
