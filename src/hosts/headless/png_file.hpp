// SPDX-License-Identifier: MIT
#pragma once

// PNG files of the screen and of any RGB picture.

#include <stdexcept>
#include <string>

#include "host/host.hpp"
#include "render/screen_pixels.hpp"

namespace dalmoret {

// A PNG file could not be read or written. what() names the file and why.
class PngError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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
