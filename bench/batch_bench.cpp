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
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "batch/batch_design.hpp"
#include "batch/batch_format.hpp"
#include "batch/batch_io.hpp"
#include "batch/shortest_decimal.hpp"
#include "runtime/number.hpp"

namespace {

using dalmoret::BatchInputs;

constexpr int kProgramDesigns = 1'000'000;

// Designs as users and scripts give them: most of them everyday small
// transformers, the rest spread over the whole entry range, zeros included.
std::vector<BatchInputs> sampleInputs(std::size_t count) {
  std::mt19937 random(14);
  auto upTo = [&](int largest) {
    return static_cast<float>(std::uniform_int_distribution<int>(0, largest)(random));
  };
  std::vector<BatchInputs> inputs;
  for (std::size_t index = 0; index < count; ++index) {
    if (upTo(9) < 7) {
      inputs.push_back({1 + upTo(399), 1 + upTo(119), upTo(60)});
    } else {
      inputs.push_back({upTo(9999), upTo(9999), upTo(9999)});
    }
  }
  return inputs;
}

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
    benchmark::DoNotOptimize(dalmoret::writeNumberText(values[next], text));
    next = (next + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NumberText);

void BM_ShortestDecimal(benchmark::State& state) {
  const std::vector<float> values = sampleValues();
  char text[dalmoret::kLongestShortestDecimal];
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dalmoret::writeShortestDecimal(values[next], text));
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
    formatter.write(design, out);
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

// The input file, written once: the sample mix, one design a line.
const std::string& programInput() {
  static const std::string path = [] {
    char name[] = "/tmp/dalmoret-batch-bench-XXXXXX";
    const int descriptor = mkstemp(name);
    std::string text;
    for (const BatchInputs& inputs : sampleInputs(kProgramDesigns)) {
      // Whole numbers, as the sample holds them.
      text += std::to_string(static_cast<int>(inputs.primaryVoltage)) + ' ' +
              std::to_string(static_cast<int>(inputs.secondaryVoltage)) + ' ' +
              std::to_string(static_cast<int>(inputs.secondaryCurrent)) + '\n';
    }
    if (descriptor < 0 || dalmoret::writeAll(descriptor, text) != 0) std::abort();
    close(descriptor);
    std::atexit([] { unlink(programInput().c_str()); });
    return std::string(name);
  }();
  return path;
}

struct RunTimes {
  double wall;       // seconds from start to exit
  double processor;  // seconds of processor time, user and system, every thread
};

// The times of a run of `program --calc options...` on the input; a wall
// time below 0 when it failed.
RunTimes timesOfRun(const std::string& program, const std::vector<std::string>& options) {
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int input = open(programInput().c_str(), O_RDONLY);
    const int output = open("/dev/null", O_WRONLY);
    if (input < 0 || output < 0) _exit(127);
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    std::vector<char*> arguments{const_cast<char*>(program.c_str()), const_cast<char*>("--calc")};
    for (const std::string& option : options)
      arguments.push_back(const_cast<char*>(option.c_str()));
    arguments.push_back(nullptr);
    execv(program.c_str(), arguments.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
  auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  // Exit status 1 only tells that some designs stopped at a run-time error.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return {-1, -1};
  return {elapsed.count(), seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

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
  const char* baseline = std::getenv("DALMORET_BASELINE");
  if (earlier && baseline == nullptr) {
    state.SkipWithError("DALMORET_BASELINE names no earlier build");
    return;
  }
  std::vector<std::string> options;
  if (std::string(form) != "plain") options.push_back(std::string("--") + form);
  if (!earlier) {
    options.push_back("--jobs");
    options.push_back(std::to_string(jobs > 0 ? jobs : dalmoret::availableProcessors()));
  }
  const std::string path = earlier ? baseline : DALMORET_PROGRAM;
  RunTimes best{0, 0};
  for (auto _ : state) {
    const RunTimes times = timesOfRun(path, options);
    if (times.wall < 0) {
      state.SkipWithError("the program failed");
      return;
    }
    state.SetIterationTime(times.wall);
    if (best.wall == 0 || times.wall < best.wall) best.wall = times.wall;
    if (best.processor == 0 || times.processor < best.processor) best.processor = times.processor;
  }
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
