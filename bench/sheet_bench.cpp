// SPDX-License-Identifier: MIT
// The winding sheet's cost to the batch, in designs per second: its text
// alone in each form, one design computed and
// written in each form without and with its sheet, and the whole program on
// a million designs without and with it. Each "with" figure gets its share of
// the rate without ("share_of_the_rate_without"), which should stay above
// 0.4: the sheet must keep at least 0.4 of the batch's designs per second. The
// program's share is the one a user sees (reading the designs and writing
// the text included); the share of one design in this process leaves those
// out, and so is the stricter one.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "batch/batch_design.hpp"
#include "batch/batch_format.hpp"
#include "batch/batch_io.hpp"
#include "batch/design_request.hpp"
#include "batch_runs.hpp"
#include "sheet/design_text.hpp"
#include "winding/winding_design.hpp"

namespace {

using dalmoret::BatchForm;
using dalmoret::BatchInputs;
using dalmoret::bench::sampleInputs;

// The design's text alone, in each form, from designs computed beforehand.
// range(0): the form.
void BM_SheetWritten(benchmark::State& state) {
  const auto form = static_cast<BatchForm>(state.range(0));
  std::vector<dalmoret::WindingDesign> designs;
  for (const BatchInputs& inputs : sampleInputs(4096)) {
    const dalmoret::Result<dalmoret::WindingRequest> request = dalmoret::classicRequest(
        inputs.typedPrimaryVoltage, inputs.typedSecondaryVoltage, inputs.typedSecondaryCurrent, 50);
    if (!request.ok()) continue;
    const dalmoret::Result<dalmoret::WindingDesign> design =
        dalmoret::designWinding(request.value());
    if (design.ok()) designs.push_back(design.value());
  }
  // One room for the longest text of them all, each written from its start.
  std::size_t room = dalmoret::kDesignCsvRoom;
  for (const dalmoret::WindingDesign& design : designs) {
    room = std::max({room, dalmoret::designJsonRoom(design), dalmoret::designPlainRoom(design)});
  }
  std::vector<char> text(room);
  std::size_t next = 0;
  for (auto _ : state) {
    const dalmoret::WindingDesign& design = designs[next];
    const dalmoret::TextWriter out(text.data(), text.size());
    dalmoret::TextWriter written = out;
    switch (form) {
      case BatchForm::json:
        written = dalmoret::writeDesignJson(out, design);
        break;
      case BatchForm::csv:
        written = dalmoret::writeDesignCsv(out, design, ',', '.');
        break;
      default:
        written = dalmoret::writeDesignPlain(out, design);
        break;
    }
    benchmark::DoNotOptimize(written.position());
    benchmark::ClobberMemory();
    next = (next + 1) % designs.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SheetWritten)
    ->ArgName("form")
    ->Arg(static_cast<int>(BatchForm::plain))
    ->Arg(static_cast<int>(BatchForm::json))
    ->Arg(static_cast<int>(BatchForm::csv));

// range(0): the form; range(1): 1 with the sheet.
void BM_DesignWritten(benchmark::State& state) {
  const auto form = static_cast<BatchForm>(state.range(0));
  const dalmoret::BatchFormatter formatter(form, dalmoret::BatchSheet{state.range(1) != 0, 50});
  const std::vector<BatchInputs> inputs = sampleInputs(4096);
  dalmoret::OutputBuffer out;
  std::size_t next = 0;
  for (auto _ : state) {
    const dalmoret::BatchDesign design = dalmoret::computeBatchDesign(inputs[next]);
    formatter.write(design, 1, out);
    if (out.size() > (1 << 20)) out.clear();
    next = (next + 1) % inputs.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DesignWritten)
    ->ArgNames({"form", "sheet"})
    ->ArgsProduct({{static_cast<int>(BatchForm::plain), static_cast<int>(BatchForm::json),
                    static_cast<int>(BatchForm::csv)},
                   {0, 1}});

// Both ways over the same designs in turns, so that a busy machine slows
// them alike: the best rate of each over the rounds, and their ratio.
void BM_ShareOfTheRate(benchmark::State& state) {
  const auto form = static_cast<BatchForm>(state.range(0));
  const std::vector<BatchInputs> inputs = sampleInputs(4096);
  const dalmoret::BatchFormatter without(form);
  const dalmoret::BatchFormatter with(form, dalmoret::BatchSheet{true, 50});
  dalmoret::OutputBuffer out;
  double bestWithout = 0;
  double bestWith = 0;
  for (auto _ : state) {
    for (const dalmoret::BatchFormatter* formatter : {&without, &with}) {
      const auto started = std::chrono::steady_clock::now();
      for (const BatchInputs& sample : inputs) {
        formatter->write(dalmoret::computeBatchDesign(sample), 1, out);
        if (out.size() > (1 << 20)) out.clear();
      }
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
      const double rate = static_cast<double>(inputs.size()) / took.count();
      double& best = formatter == &without ? bestWithout : bestWith;
      if (rate > best) best = rate;
    }
  }
  state.counters["designs_per_second_without"] = bestWithout;
  state.counters["designs_per_second_with"] = bestWith;
  state.counters["share_of_the_rate_without"] = bestWith / bestWithout;
}
BENCHMARK(BM_ShareOfTheRate)
    ->ArgName("form")
    ->Arg(static_cast<int>(BatchForm::plain))
    ->Arg(static_cast<int>(BatchForm::json))
    ->Arg(static_cast<int>(BatchForm::csv))
    ->Iterations(20);

// The whole program on one thread, `--calc` with and without `--sheet` in
// turns on the same million designs, its output thrown away: the best
// processor time of each over the rounds (the fairer figure on a busy
// machine) and their ratio, and the same in wall time.
// range(0): the form.
void BM_ProgramShare(benchmark::State& state) {
  constexpr int kDesigns = 1'000'000;
  const auto form = static_cast<BatchForm>(state.range(0));
  std::vector<std::string> options{"--jobs", "1"};
  if (form == BatchForm::json) options.emplace_back("--json");
  if (form == BatchForm::csv) options.emplace_back("--csv");
  std::vector<std::string> withSheet = options;
  withSheet.emplace_back("--sheet");
  const std::string& input = dalmoret::bench::sampleInputFile(kDesigns);
  dalmoret::bench::RunTimes bestWithout{0, 0};
  dalmoret::bench::RunTimes bestWith{0, 0};
  auto keepBest = [](dalmoret::bench::RunTimes& best, dalmoret::bench::RunTimes times) {
    if (best.wall == 0 || times.wall < best.wall) best.wall = times.wall;
    if (best.processor == 0 || times.processor < best.processor) best.processor = times.processor;
  };
  for (auto _ : state) {
    const dalmoret::bench::RunTimes without =
        dalmoret::bench::timesOfRun(DALMORET_PROGRAM, options, input);
    const dalmoret::bench::RunTimes with =
        dalmoret::bench::timesOfRun(DALMORET_PROGRAM, withSheet, input);
    if (without.wall < 0 || with.wall < 0) {
      state.SkipWithError("the program failed");
      return;
    }
    keepBest(bestWithout, without);
    keepBest(bestWith, with);
  }
  state.counters["designs_per_processor_second_without"] = kDesigns / bestWithout.processor;
  state.counters["designs_per_processor_second_with"] = kDesigns / bestWith.processor;
  state.counters["share_of_the_rate_without"] = bestWithout.processor / bestWith.processor;
  state.counters["share_in_wall_time"] = bestWithout.wall / bestWith.wall;
}
BENCHMARK(BM_ProgramShare)
    ->ArgName("form")
    ->Arg(static_cast<int>(BatchForm::plain))
    ->Arg(static_cast<int>(BatchForm::json))
    ->Arg(static_cast<int>(BatchForm::csv))
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
