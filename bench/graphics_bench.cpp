// SPDX-License-Identifier: MIT
// Speed of the drawing primitives: whole-screen fills, lines and circles.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "screen/graphics.hpp"
#include "screen/screen.hpp"

namespace {

using namespace dalmoret;

// An open screen filled from its centre; each fill repaints all 64000
// pixels in the next colour.
void BM_FloodFillWholeScreen(benchmark::State& state) {
  setScreenMode(1);
  int colour = 0;
  for (auto _ : state) {
    colour = colour % 3 + 1;
    floodFill({160, 100}, colour);
    benchmark::DoNotOptimize(screenState().pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kScreenWidthPx * kScreenHeightPx);
}
BENCHMARK(BM_FloodFillWholeScreen);

// The whole screen stippled with border dots on every other pixel of every
// other row: the fill with the most runs to examine.
void BM_FloodFillStippledScreen(benchmark::State& state) {
  setScreenMode(1);
  for (auto _ : state) {
    state.PauseTiming();
    auto& pixels = screenState().pixels;
    for (int y = 0; y < kScreenHeightPx; ++y) {
      for (int x = 0; x < kScreenWidthPx; ++x) {
        pixels[static_cast<std::size_t>(y * kScreenWidthPx + x)] = (x % 2 && y % 2) ? 1 : 0;
      }
    }
    state.ResumeTiming();
    floodFill({0, 0}, 1);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_FloodFillStippledScreen);

// A fan of 64 lines from the centre to points around the screen edge, some
// past it so they are clipped.
void BM_LineFan(benchmark::State& state) {
  setScreenMode(1);
  for (auto _ : state) {
    for (int i = 0; i < 16; ++i) {
      float t = static_cast<float>(i) * 24.0f - 20.0f;
      drawLine({160, 100}, {t, -10}, 1);
      drawLine({160, 100}, {t, 210}, 2);
      drawLine({160, 100}, {-10, t * 0.6f}, 3);
      drawLine({160, 100}, {330, t * 0.6f}, 1);
    }
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_LineFan);

// Circles wholly on the screen and circles reaching past its edges.
void BM_Circles(benchmark::State& state) {
  setScreenMode(1);
  const float radius = static_cast<float>(state.range(0));
  for (auto _ : state) {
    drawCircle({160, 100}, radius, 2);
  }
}
BENCHMARK(BM_Circles)->Arg(10)->Arg(90)->Arg(300);

}  // namespace
