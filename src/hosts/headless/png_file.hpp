// SPDX-License-Identifier: MIT
#pragma once

// PNG files of the screen and of any RGB picture.

#include <string>

#include "host/host.hpp"
#include "render/screen_pixels.hpp"
#include "runtime/result.hpp"

namespace dalmoret {

// A file that cannot be read or written is refused in a sentence that names
// it and says why.

// Writes `image` as an 8-bit RGB PNG at `path`, replacing any file there. No
// partial file is left behind when it fails.
Result<Done> writeRgbPng(const RgbImage& image, const std::string& path);

// Writes the screen as a 2-bit palette PNG at `path`; decoded, it gives
// renderScreen(view). The file is written under a new temporary name in the
// same directory and renamed over `path`, so a symbolic link there is
// replaced, never followed, and a failure leaves no partial file.
Result<Done> writeScreenPng(const ScreenView& view, const std::string& path);

// Decodes any PNG (any bit depth, palette, grey or alpha) to 8-bit RGB; alpha
// is composed over black. Refused when the file is missing or broken.
Result<RgbImage> readRgbPng(const std::string& path);

}  // namespace dalmoret
