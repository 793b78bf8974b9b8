// SPDX-License-Identifier: MIT
// The batch as people use it in pipelines: the whole program on a million
// designs, its output through a pipe that this process reads (as `| cat`
// would) against the same output thrown into /dev/null, one thread against
// --jobs 4, and against an earlier build (DALMORET_BASELINE) where one is
// named. Run by bench/pipe_bench.sh, which prints the pairs' ratios.
//
// Each benchmark reports the best of its runs, in designs a second of wall
// time; the pairs' ratios are the counters of the second of each pair.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "batch_runs.hpp"

namespace {

using dalmoret::bench::OutputTo;

constexpr std::size_t kDesigns = 1000000;

std::map<std::string, double>& bestTimes() {
  static std::map<std::string, double> times;
  return times;
}

// `program`: "ours" or "earlier"; `form`: "plain" or "json"; `compared`: the
// name of the run this one is set against (its time over that one's), or "".
void BM_Run(benchmark::State& state, const char* program, const char* form, int jobs,
            OutputTo output, const char* name, const char* compared) {
  const std::string path =
      dalmoret::bench::programToTime(state, std::string(program) == "earlier", DALMORET_PROGRAM);
  if (path.empty()) return;
  std::vector<std::string> options;
  if (std::string(form) != "plain") options.push_back(std::string("--") + form);
  options.insert(options.end(), {"--jobs", std::to_string(jobs)});
  const std::optional<dalmoret::bench::RunTimes> runs = dalmoret::bench::bestOfRuns(
      state, path, options, dalmoret::bench::sampleInputFile(kDesigns), output);
  if (!runs) return;
  const double best = runs->wall;
  bestTimes()[name] = best;
  state.counters["designs_per_second"] = static_cast<double>(kDesigns) / best;
  if (*compared != '\0' && bestTimes().count(compared) != 0) {
    state.counters["time_over_the_other"] = best / bestTimes()[compared];
  }
}

#define DALMORET_PIPE_BENCHMARK(name, compared, ...)            \
  BENCHMARK_CAPTURE(BM_Run, name, __VA_ARGS__, #name, compared) \
      ->UseManualTime()                                         \
      ->Unit(benchmark::kMillisecond)                           \
      ->Iterations(5)

// Through a pipe against /dev/null (goal: at most 1.25 times the time).
DALMORET_PIPE_BENCHMARK(plain_null, "", "ours", "plain", 1, OutputTo::null);
DALMORET_PIPE_BENCHMARK(plain_pipe, "plain_null", "ours", "plain", 1, OutputTo::pipe);
DALMORET_PIPE_BENCHMARK(json_null, "", "ours", "json", 1, OutputTo::null);
DALMORET_PIPE_BENCHMARK(json_pipe, "json_null", "ours", "json", 1, OutputTo::pipe);
// Four threads against one, both through a pipe (goal: a third of the time
// or less on four processors).
DALMORET_PIPE_BENCHMARK(plain_pipe_jobs4, "plain_pipe", "ours", "plain", 4, OutputTo::pipe);
DALMORET_PIPE_BENCHMARK(json_pipe_jobs4, "json_pipe", "ours", "json", 4, OutputTo::pipe);
// One thread against the earlier build, each to /dev/null.
DALMORET_PIPE_BENCHMARK(earlier_plain_null, "", "earlier", "plain", 1, OutputTo::null);
DALMORET_PIPE_BENCHMARK(plain_null_again, "earlier_plain_null", "ours", "plain", 1, OutputTo::null);
DALMORET_PIPE_BENCHMARK(earlier_json_null, "", "earlier", "json", 1, OutputTo::null);
DALMORET_PIPE_BENCHMARK(json_null_again, "earlier_json_null", "ours", "json", 1, OutputTo::null);

}  // namespace
