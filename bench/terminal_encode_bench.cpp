// SPDX-License-Identifier: MIT
// The terminal's images of the calculated-data screen at 1000x750 pixels
// (100x40 cells of 10x20), in each protocol: the bytes of a whole frame and
// of one blink of the key prompt, and the time to make them.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "program/program.hpp"
#include "render/terminal_image.hpp"
#include "render/terminal_image_output.hpp"

namespace {

using dalmoret::ImageOutput;
using dalmoret::ImagePlacement;
using dalmoret::ImageProtocol;
using dalmoret::ScreenView;

// A copy of the screen, kept after the program has gone.
struct Snapshot {
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t> cells;
  ScreenView shown;

  ScreenView view() const {
    ScreenView copy = shown;
    copy.pixels = pixels.data();
    copy.cells = cells.data();
    return copy;
  }
};

Snapshot snapshotOf(const ScreenView& screen) {
  return {{screen.pixels, screen.pixels + dalmoret::kScreenWidthPx * dalmoret::kScreenHeightPx},
          {screen.cells, screen.cells + dalmoret::kMaxTextColumns * dalmoret::kTextRows},
          screen};
}

// Types a calculation up to the calculated-data screen and keeps it with the
// rule on row 23, then with the key prompt there.
class CalculatingHost final : public dalmoret::Host {
 public:
  struct Done {};

  std::string pollKey(const ScreenView& screen) override {
    if (next < keys.size()) return std::string(1, keys[next++]);
    ++idlePolls;
    if (idlePolls == 1) rule = snapshotOf(screen);
    if (idlePolls == 750) {
      prompt = snapshotOf(screen);
      throw Done{};
    }
    return {};
  }

  std::string keys = "x220\r12\r1\rx";
  std::size_t next = 0;
  int idlePolls = 0;
  Snapshot rule;
  Snapshot prompt;
};

struct Screens {
  Snapshot rule;
  Snapshot prompt;
};

const Screens& calculatedData() {
  static const Screens screens = [] {
    const std::filesystem::path start = std::filesystem::current_path();
    std::filesystem::current_path(DALMORET_PICTURE_DIR);
    CalculatingHost host;
    try {
      (void)dalmoret::runProgramOnHost(host);
    } catch (const CalculatingHost::Done&) {
    }
    std::filesystem::current_path(start);
    return Screens{host.rule, host.prompt};
  }();
  return screens;
}

constexpr dalmoret::TerminalSize kTerminal{100, 40};
constexpr dalmoret::CellSizePx kCell{10, 20};

ImagePlacement placementFor(const ImageProtocol& protocol) {
  return dalmoret::placeImage(kTerminal, kCell, protocol, dalmoret::kLargestImageWidthPx,
                              dalmoret::kLargestImageHeightPx);
}

// A whole frame, as after a key that changes most of the screen.
void wholeFrame(benchmark::State& state, const ImageProtocol& protocol) {
  const Screens& screens = calculatedData();
  const ImagePlacement placement = placementFor(protocol);
  std::size_t bytes = 0;
  for (auto _ : state) {
    ImageOutput output(protocol, false);
    bytes = output.show(screens.rule.view(), placement, kCell).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["frameBytes"] = static_cast<double>(bytes);
  state.counters["screenWidthPx"] = placement.screenWidthPx;
  state.counters["screenHeightPx"] = placement.screenHeightPx;
}

// The key prompt blinking: rule, prompt, rule, prompt, ...
void blink(benchmark::State& state, const ImageProtocol& protocol) {
  const Screens& screens = calculatedData();
  const ImagePlacement placement = placementFor(protocol);
  ImageOutput output(protocol, false);
  (void)output.show(screens.rule.view(), placement, kCell);
  std::size_t bytes = 0;
  std::size_t blinks = 0;
  bool promptShown = false;
  for (auto _ : state) {
    promptShown = !promptShown;
    bytes +=
        output.show(promptShown ? screens.prompt.view() : screens.rule.view(), placement, kCell)
            .size();
    ++blinks;
  }
  state.counters["blinkBytes"] = static_cast<double>(bytes) / static_cast<double>(blinks);
}

BENCHMARK_CAPTURE(wholeFrame, kitty, dalmoret::kKittyImages)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wholeFrame, sixel, dalmoret::kSixelImages)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wholeFrame, iterm, dalmoret::kItermImages)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(blink, kitty, dalmoret::kKittyImages)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(blink, sixel, dalmoret::kSixelImages)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(blink, iterm, dalmoret::kItermImages)->Unit(benchmark::kMicrosecond);

}  // namespace
