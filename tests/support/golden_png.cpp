// SPDX-License-Identifier: MIT
#include "support/golden_png.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "screen/screen.hpp"

namespace dalmoret {
namespace {

// The checks funnel into expectImageMatchesGolden: a view is rendered first, a PNG file decoded
// first. That function either rewrites the golden or reads it back and hands both images to
// differences, whose empty text means a match. The path of the actual image derives from the
// golden's name, so a later run of the same check finds it again to overwrite or remove. Updating
// needs the exact value 1; an unset variable or other text compares.
bool updatingGoldens() {
  const char* value = std::getenv("DALMORET_UPDATE_GOLDEN");
  return value != nullptr && std::string(value) == "1";
}

std::string actualPath(const std::string& goldenName) {
  return std::string(DALMORET_TEST_DATA_DIR) + "/golden/" + goldenName + "-actual.png";
}

std::string rgbText(Rgb colour) {
  std::ostringstream text;
  // int{} makes an 8-bit channel print as a number; streamed as it is, it would come out as a
  // character.
  text << "(" << int{colour.red} << "," << int{colour.green} << "," << int{colour.blue} << ")";
  return text.str();
}

// Empty when equal, else what differs.
std::string differences(const RgbImage& expected, const RgbImage& actual) {
  std::ostringstream text;
  // Sizes come first because the loop below uses one index for both images and would read past the
  // end of a smaller golden.
  if (expected.widthPx != actual.widthPx || expected.heightPx != actual.heightPx) {
    text << "size " << actual.widthPx << "x" << actual.heightPx << ", golden " << expected.widthPx
         << "x" << expected.heightPx;
    return text.str();
  }
  std::size_t count = 0;
  std::size_t first = 0;
  for (std::size_t index = 0; index < actual.pixels.size(); ++index) {
    if (actual.pixels[index] == expected.pixels[index]) continue;
    if (count == 0) first = index;
    ++count;
  }
  if (count == 0) return {};
  // Pixels are stored row by row, so with a width of 320 the index 650 is x=10, y=2.
  const auto width = static_cast<std::size_t>(actual.widthPx);
  text << count << " pixel(s) differ; first at x=" << first % width << " y=" << first / width
       << ": " << rgbText(actual.pixels[first]) << ", golden " << rgbText(expected.pixels[first]);
  return text.str();
}

}  // namespace

std::string goldenPath(const std::string& goldenName) {
  return std::string(DALMORET_TEST_DATA_DIR) + "/golden/" + goldenName + ".png";
}

RgbImage decodePng(const std::string& path) {
  Result<RgbImage> image = readRgbPng(path);
  if (image.ok()) return std::move(image).value();
  ADD_FAILURE() << image.refusal();
  return {};
}

void expectImageMatchesGolden(const RgbImage& actual, const std::string& goldenName) {
  const std::string golden = goldenPath(goldenName);
  if (updatingGoldens()) {
    std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
    const Result<Done> written = writeRgbPng(actual, golden);
    EXPECT_TRUE(written.ok()) << written.refusal();
    // An image left by an earlier mismatch is stale now; remove does nothing when there is none.
    std::filesystem::remove(actualPath(goldenName));
    std::cout << "[golden] wrote " << golden << "\n";
    return;
  }
  const Result<RgbImage> expected = readRgbPng(golden);
  // An unreadable golden becomes the problem text, so it fails the test like a mismatch and the
  // actual image is still written.
  const std::string problem = expected.ok()
                                  ? differences(expected.value(), actual)
                                  : expected.refusal() + " (DALMORET_UPDATE_GOLDEN=1 writes it)";
  if (problem.empty()) {
    std::filesystem::remove(actualPath(goldenName));
    return;
  }
  std::string written = actualPath(goldenName);
  if (const Result<Done> wrote = writeRgbPng(actual, written); !wrote.ok()) {
    written = "not written: " + wrote.refusal();
  }
  ADD_FAILURE() << "screen differs from golden " << goldenName << ": " << problem
                << "\n  actual: " << written;
}

void expectViewMatchesGolden(const ScreenView& view, const std::string& goldenName) {
  expectImageMatchesGolden(renderScreen(view), goldenName);
}

void expectScreenMatchesGolden(const std::string& goldenName) {
  expectViewMatchesGolden(screenView(), goldenName);
}

void expectPngMatchesGolden(const std::string& pngPath, const std::string& goldenName) {
  const RgbImage actual = decodePng(pngPath);
  // decodePng has already failed the test. Going on would, when updating, try to write an empty
  // image over the golden.
  if (actual.pixels.empty()) return;
  expectImageMatchesGolden(actual, goldenName);
}

}  // namespace dalmoret
