// SPDX-License-Identifier: MIT
// Printing on the graphics screen: 1000 full lines from the bottom of the text
// window, so that every line scrolls rows 1 to 24.

#include <benchmark/benchmark.h>

#include "screen/screen.hpp"

namespace {

void printThousandScrollingLines(benchmark::State& state) {
  const dalmoret::Text line = "Seccion del nucleo     12.5 cm2  ======";
  dalmoret::setScreenMode(1);
  for (auto _ : state) {
    dalmoret::setCursor(24, 1);
    for (int count = 0; count < 1000; ++count) dalmoret::printLine(line);
    benchmark::DoNotOptimize(dalmoret::screenState().pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(printThousandScrollingLines)->Unit(benchmark::kMillisecond);

}  // namespace
