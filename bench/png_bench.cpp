// SPDX-License-Identifier: MIT
// Writing screen shots: the title screen and the closing text screen as the
// headless host writes them (2-bit palette PNGs), against 8-bit RGB PNGs of
// the same pixels.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "hosts/headless/png_file.hpp"
#include "picture/picture.hpp"
#include "screen/screen.hpp"
#include "ui/frame.hpp"

namespace {

namespace fs = std::filesystem;

// The process id keeps benchmarks running at the same time from writing to one file; within a
// process they all share this path.
std::string shotPath() {
  return (fs::temp_directory_path() / ("dalmoret-bench-" + std::to_string(getpid()) + ".png"))
      .string();
}

// The picture is asked for by its bare name, so the working directory is switched to the picture
// directory for the call and then put back.
void showTitlePicture() {
  const fs::path start = fs::current_path();
  fs::current_path(DALMORET_PICTURE_DIR);
  dalmoret::setScreenMode(1);
  dalmoret::drawFrame();
  (void)dalmoret::drawPicture("trans.cga", 1);
  fs::current_path(start);
}

void showClosingScreen() {
  dalmoret::setScreenMode(0);
  dalmoret::setTextWidth(80);
  dalmoret::printLine("Gracias por usar este programa");
  dalmoret::printLine("Zentrovy Soft");
}

// The screen is drawn once, before the loop, so only the writing is timed. Each pass writes to the
// same path, and the file is removed after the last.
void writeAsPalettePng(benchmark::State& state, void (*show)()) {
  show();
  const std::string path = shotPath();
  for (auto _ : state) {
    benchmark::DoNotOptimize(dalmoret::writeScreenPng(dalmoret::screenView(), path).ok());
  }
  fs::remove(path);
}

// Turning the screen into RGB pixels happens inside the loop, so this figure holds the conversion
// as well as the writing.
void writeAsRgbPng(benchmark::State& state, void (*show)()) {
  show();
  const std::string path = shotPath();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        dalmoret::writeRgbPng(dalmoret::renderScreen(dalmoret::screenView()), path).ok());
  }
  fs::remove(path);
}

BENCHMARK_CAPTURE(writeAsPalettePng, title, showTitlePicture)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(writeAsRgbPng, title, showTitlePicture)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(writeAsPalettePng, closing, showClosingScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(writeAsRgbPng, closing, showClosingScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
