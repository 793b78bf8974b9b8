// SPDX-License-Identifier: MIT
// The winding design's speed, in designs per second: one secondary (as the
// classic three values give it) and three secondaries (a bridge, a centre-
// tapped pair of rails and a heater winding) on the batch's mix, an everyday
// mix of sensible requests, and beside them one classic design
// computed and written in the batch's plain form, and the two together, as
// the batch computes a design with its winding design. The last one's share
// of the classic rate ("share_of_the_classic") should stay above 0.4.

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "batch/batch_design.hpp"
#include "batch/batch_format.hpp"
#include "batch/batch_io.hpp"
#include "batch_runs.hpp"
#include "winding/winding_design.hpp"

namespace {

using dalmoret::BatchInputs;
using dalmoret::LoadKind;
using dalmoret::WindingRequest;

bool inRange(double value, const dalmoret::FieldRange& range) {
  return value >= range.lowest && value <= range.highest;
}

// The batch's mix of designs whose three values a winding design takes.
std::vector<BatchInputs> designableInputs() {
  std::vector<BatchInputs> kept;
  for (const BatchInputs& inputs : dalmoret::bench::sampleInputs(4096)) {
    if (inRange(inputs.primaryVoltage, dalmoret::kPrimaryRange) &&
        inRange(inputs.secondaryVoltage, dalmoret::kVoltsRange) &&
        inRange(inputs.secondaryCurrent, dalmoret::kAmpsRange)) {
      kept.push_back(inputs);
    }
  }
  return kept;
}

WindingRequest oneSecondary(const BatchInputs& inputs) {
  WindingRequest request;
  request.primary = inputs.primaryVoltage;
  request.secondaryCount = 1;
  request.secondaries[0] = {inputs.secondaryVoltage, inputs.secondaryCurrent, false, LoadKind::ac};
  return request;
}

WindingRequest threeSecondaries(const BatchInputs& inputs) {
  WindingRequest request = oneSecondary(inputs);
  request.secondaryCount = 3;
  request.secondaries[0].load = LoadKind::bridge;
  request.secondaries[1] = {15, static_cast<double>(inputs.secondaryCurrent) / 4 + 0.1, true,
                            LoadKind::dualRail};
  request.secondaries[2] = {6.3, 1, false, LoadKind::ac};
  return request;
}

// Everyday requests as builders make them: mains of 230 V or 120 V (a
// dual primary now and then), one to three secondaries of 5 to 48 V and
// 0.1 to 5 A of every load, the request's other choices at their defaults.
// The same count gives the same requests.
std::vector<WindingRequest> everydayRequests(std::size_t count) {
  std::mt19937 random(7);
  const auto upTo = [&](int largest) {
    return std::uniform_int_distribution<int>(0, largest)(random);
  };
  constexpr std::array<double, 8> kVolts = {5, 6.3, 9, 12, 15, 18, 24, 48};
  constexpr std::array<double, 8> kAmps = {0.1, 0.25, 0.5, 1, 1.5, 2, 3, 5};
  std::vector<WindingRequest> requests;
  for (std::size_t index = 0; index < count; ++index) {
    WindingRequest request;
    request.primary = upTo(3) == 0 ? 120 : 230;
    request.dualPrimary = upTo(7) == 0;
    request.hz = request.primary == 120 ? 60 : 50;
    request.secondaryCount = 1 + upTo(2);
    for (int j = 0; j < request.secondaryCount; ++j) {
      dalmoret::SecondaryRequest& secondary = request.secondaries[static_cast<std::size_t>(j)];
      secondary.volts = kVolts[static_cast<std::size_t>(upTo(7))];
      secondary.amps = kAmps[static_cast<std::size_t>(upTo(7))];
      secondary.load = static_cast<LoadKind>(upTo(3));
      secondary.centreTap = secondary.load == LoadKind::fullWave ||
                            secondary.load == LoadKind::dualRail || upTo(4) == 0;
    }
    requests.push_back(request);
  }
  return requests;
}

void BM_EverydayWindingDesign(benchmark::State& state) {
  const std::vector<WindingRequest> requests = everydayRequests(4096);
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dalmoret::designWinding(requests[next]));
    next = (next + 1) % requests.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EverydayWindingDesign);

// range(0): the number of secondaries, 1 or 3.
void BM_WindingDesign(benchmark::State& state) {
  std::vector<WindingRequest> requests;
  for (const BatchInputs& inputs : designableInputs()) {
    requests.push_back(state.range(0) == 1 ? oneSecondary(inputs) : threeSecondaries(inputs));
  }
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dalmoret::designWinding(requests[next]));
    next = (next + 1) % requests.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WindingDesign)->ArgName("secondaries")->Arg(1)->Arg(3);

// The same designs in place, into one record kept from design to design,
// as a batch may keep it.
void BM_WindingDesignInPlace(benchmark::State& state) {
  std::vector<WindingRequest> requests;
  for (const BatchInputs& inputs : designableInputs()) {
    requests.push_back(state.range(0) == 1 ? oneSecondary(inputs) : threeSecondaries(inputs));
  }
  dalmoret::WindingDesign design;
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dalmoret::designWindingInto(requests[next], design));
    benchmark::DoNotOptimize(design);
    next = (next + 1) % requests.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WindingDesignInPlace)->ArgName("secondaries")->Arg(1)->Arg(3);

// One classic design computed and written in the plain form; with range(0)
// 1, its winding design too.
void BM_ClassicDesign(benchmark::State& state) {
  const bool withWinding = state.range(0) == 1;
  const dalmoret::BatchFormatter formatter(dalmoret::BatchForm::plain);
  const std::vector<BatchInputs> inputs = designableInputs();
  dalmoret::OutputBuffer out;
  std::size_t next = 0;
  for (auto _ : state) {
    const dalmoret::BatchDesign design = dalmoret::computeBatchDesign(inputs[next]);
    formatter.write(design, 1, out);
    if (withWinding) benchmark::DoNotOptimize(dalmoret::designWinding(oneSecondary(inputs[next])));
    if (out.size() > (1 << 20)) out.clear();
    next = (next + 1) % inputs.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClassicDesign)->ArgName("withWinding")->Arg(0)->Arg(1);

}  // namespace
