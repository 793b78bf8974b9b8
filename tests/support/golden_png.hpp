// SPDX-License-Identifier: MIT
#pragma once

// Golden PNG checks for tests. A golden is tests/data/golden/NAME.png. The
// check compares decoded RGB pixels, never file bytes. On a mismatch it writes
// NAME-actual.png beside the golden and fails the test with the first
// differing pixel and the count of differing pixels. With the environment
// variable DALMORET_UPDATE_GOLDEN=1 it (re)writes the golden instead, says so
// on standard output and passes; look at the new file before committing it.

#include <string>

#include "hosts/headless/png_file.hpp"

namespace dalmoret {

// The screen as it stands now (screenView()).
void expectScreenMatchesGolden(const std::string& goldenName);

// A given screen view, e.g. one a host was shown.
void expectViewMatchesGolden(const ScreenView& view, const std::string& goldenName);

// A PNG file written by the program, e.g. a headless shot.
void expectPngMatchesGolden(const std::string& pngPath, const std::string& goldenName);

// Any pixels.
void expectImageMatchesGolden(const RgbImage& actual, const std::string& goldenName);

// Decodes a PNG file to RGB; on failure the test fails and the image is empty.
RgbImage decodePng(const std::string& path);

// Where the golden of that name lives.
std::string goldenPath(const std::string& goldenName);

}  // namespace dalmoret
