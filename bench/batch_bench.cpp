// SPDX-License-Identifier: MIT
// The batch calculator's speed, in designs per second: its parts in this
// process (the two number texts, one design computed and written in each
// form), and the whole program on a million designs, plain, JSON and CSV, on
// one thread and on every processor. With DALMORET_BASELINE naming another
// build of the program (an earlier one, say), that build runs on the same
// input in the same run and each figure of ours gets its ratio to it
// ("times_the_earlier"). Each program figure is the best of three runs.
//
//   DALMORET_BASELINE=path/to/old/dalmoret build/bench/batch_bench

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "batch/batch_design.hpp"
#include "batch/batch_format.hpp"
#include "batch/batch_io.hpp"
#include "batch_runs.hpp"
#include "runtime/decimal_text.hpp"
#include "runtime/number.hpp"

namespace {

using dalmoret::BatchInputs;
using dalmoret::bench::bestOfRuns;
using dalmoret::bench::programToTime;
using dalmoret::bench::RunTimes;
using dalmoret::bench::sampleInputFile;
using dalmoret::bench::sampleInputs;

constexpr int kProgramDesigns = 1'000'000;

// Every field of the sample's designs, as the number texts meet them.
std::vector<float> sampleValues() {
  std::vector<float> values;
  for (const BatchInputs& inputs : sampleInputs(4096)) {
    const dalmoret::BatchDesign design = dalmoret::computeBatchDesign(inputs);
    for (const dalmoret::DesignField& field : dalmoret::kDesignFields) {
      values.push_back(design.design.*field.field);
    }
  }
  return values;
}

void BM_NumberText(benchmark::State& state) {
  const std::vector<float> values = sampleValues();
  char text[dalmoret::kLongestNumberText];
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dalmoret::writeNumberText(
        dalmoret::TextWriter(text, dalmoret::kLongestNumberText), values[next]));
    next = (next + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NumberText);

void BM_ShortestDecimal(benchmark::State& state) {
  const std::vector<float> values = sampleValues();
  char text[dalmoret::kLongestShortestSingle];
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dalmoret::writeShortestDecimal(
        dalmoret::TextWriter(text, dalmoret::kLongestShortestSingle), values[next]));
    next = (next + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShortestDecimal);

void BM_ShortestDecimalOfTheLibrary(benchmark::State& state) {
  const std::vector<float> values = sampleValues();
  char text[32];
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text, values[next]).ptr);
    next = (next + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShortestDecimalOfTheLibrary);

void BM_DesignWritten(benchmark::State& state) {
  const auto form = static_cast<dalmoret::BatchForm>(state.range(0));
  const dalmoret::BatchFormatter formatter(form);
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
    ->ArgName("form")
    ->Arg(static_cast<int>(dalmoret::BatchForm::plain))
    ->Arg(static_cast<int>(dalmoret::BatchForm::json))
    ->Arg(static_cast<int>(dalmoret::BatchForm::csv));

// The whole program, as a user runs it: a million designs from a file to
// /dev/null, timed from start to exit.

// Designs a second of the earlier build, by form, for the ratios: in wall
// time and in processor time.
std::map<std::string, RunTimes>& baselineRates() {
  static std::map<std::string, RunTimes> rates;
  return rates;
}

// `program` is "ours" or "earlier" (DALMORET_BASELINE); `jobs` 0 stands for
// one a processor. Counters: designs a second of wall time and of processor
// time (the fairer figure for one thread on a busy machine), each the best of
// the runs, and their ratios to the earlier build's.
void BM_Program(benchmark::State& state, const char* program, const char* form, int jobs) {
  const bool earlier = std::string(program) == "earlier";
  const std::string path = programToTime(state, earlier, DALMORET_PROGRAM);
  if (path.empty()) return;
  std::vector<std::string> options;
  if (std::string(form) != "plain") options.push_back(std::string("--") + form);
  if (!earlier) {
    options.push_back("--jobs");
    options.push_back(std::to_string(jobs > 0 ? jobs : dalmoret::availableProcessors()));
  }
  const std::optional<RunTimes> runs =
      bestOfRuns(state, path, options, sampleInputFile(kProgramDesigns));
  if (!runs) return;
  const RunTimes best = *runs;
  const RunTimes rate{kProgramDesigns / best.wall, kProgramDesigns / best.processor};
  state.counters["designs_per_second"] = rate.wall;
  state.counters["designs_per_processor_second"] = rate.processor;
  if (earlier) {
    baselineRates()[form] = rate;
  } else if (baselineRates().count(form) != 0) {
    state.counters["times_the_earlier"] = rate.wall / baselineRates()[form].wall;
    state.counters["times_the_earlier_processor"] =
        rate.processor / baselineRates()[form].processor;
  }
}

// The earlier build first, so that ours can be set against it.
#define DALMORET_PROGRAM_BENCHMARK(name, ...)      \
  BENCHMARK_CAPTURE(BM_Program, name, __VA_ARGS__) \
      ->UseManualTime()                            \
      ->Unit(benchmark::kMillisecond)              \
      ->Iterations(3)
DALMORET_PROGRAM_BENCHMARK(earlier_plain, "earlier", "plain", 1);
DALMORET_PROGRAM_BENCHMARK(plain_one_thread, "ours", "plain", 1);
DALMORET_PROGRAM_BENCHMARK(plain_every_processor, "ours", "plain", 0);
DALMORET_PROGRAM_BENCHMARK(earlier_json, "earlier", "json", 1);
DALMORET_PROGRAM_BENCHMARK(json_one_thread, "ours", "json", 1);
DALMORET_PROGRAM_BENCHMARK(json_every_processor, "ours", "json", 0);
DALMORET_PROGRAM_BENCHMARK(csv_one_thread, "ours", "csv", 1);
DALMORET_PROGRAM_BENCHMARK(csv_every_processor, "ours", "csv", 0);

}  // namespace
