// SPDX-License-Identifier: MIT
// Time per design: the design chain from a fresh record, and the chain plus
// the lines of both result screens, as one pass of the program or one line of
// the batch calculator needs them.

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "design/design_values.hpp"
#include "report/result_lines.hpp"

namespace {

struct Inputs {
  float primaryVoltage;
  float secondaryVoltage;
  float secondaryCurrent;
};

// Everyday transformers and the extremes of the entry fields, every one of
// which completes the chain.
std::vector<Inputs> sampleInputs() {
  std::vector<Inputs> inputs;
  const float primaries[] = {110, 127, 220, 230, 380, 9999};
  const float secondaries[] = {3, 6, 9, 12, 15, 24, 48, 110, 500, 9999};
  const float currents[] = {1, 2, 3, 5, 10, 25, 9999};
  for (float primary : primaries) {
    for (float secondary : secondaries) {
      for (float current : currents) inputs.push_back({primary, secondary, current});
    }
  }
  return inputs;
}

dalmoret::DesignValues freshRecord(const Inputs& inputs) {
  dalmoret::DesignValues design;
  design.primaryVoltage = inputs.primaryVoltage;
  design.secondaryVoltage = inputs.secondaryVoltage;
  design.secondaryCurrent = inputs.secondaryCurrent;
  return design;
}

void BM_ComputeDesign(benchmark::State& state) {
  const std::vector<Inputs> inputs = sampleInputs();
  std::size_t next = 0;
  for (auto _ : state) {
    dalmoret::DesignValues design = freshRecord(inputs[next]);
    dalmoret::computeDesign(design);
    benchmark::DoNotOptimize(design);
    next = (next + 1) % inputs.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComputeDesign);

void BM_DesignAndResultLines(benchmark::State& state) {
  const std::vector<Inputs> inputs = sampleInputs();
  std::size_t next = 0;
  for (auto _ : state) {
    dalmoret::DesignValues design = freshRecord(inputs[next]);
    dalmoret::computeDesign(design);
    std::array<dalmoret::Text, 4> initial = dalmoret::initialDataLines(design);
    dalmoret::shortenShownFields(design);
    std::array<dalmoret::Text, 7> calculated = dalmoret::calculatedDataLines(design);
    benchmark::DoNotOptimize(initial);
    benchmark::DoNotOptimize(calculated);
    next = (next + 1) % inputs.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DesignAndResultLines);

}  // namespace
