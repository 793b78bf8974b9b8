// SPDX-License-Identifier: MIT
#pragma once

// What the batch benchmarks share: the mix of designs they compute, and the
// whole program run on a file of them, as a user runs it.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_design.hpp"

namespace dalmoret::bench {

// Designs as users and scripts give them: most of them everyday small
// transformers, the rest spread over the whole entry range, zeros included.
// The same count gives the same designs.
std::vector<BatchInputs> sampleInputs(std::size_t count);

// A file of `count` designs of the mix, one a line, written once a run of
// the benchmark and removed when it ends.
const std::string& sampleInputFile(std::size_t count);

struct RunTimes {
  double wall;       // seconds from start to exit
  double processor;  // seconds of processor time, user and system, every thread
};

// Where a run's output goes: /dev/null, or a pipe that this process reads
// in 64 kB steps and throws away, as `| cat > /dev/null` would.
enum class OutputTo { null, pipe };

// The times of a run of `program --calc options...` reading `input`, its
// output thrown away; a wall time below 0 when it failed (exit status 1
// only tells that some designs stopped at a run-time error).
RunTimes timesOfRun(const std::string& program, const std::vector<std::string>& options,
                    const std::string& input, OutputTo output = OutputTo::null);

// The program a benchmark of whole runs times: `ours`, this build's, or with
// `earlier` the build DALMORET_BASELINE names; empty, and the state told why,
// when none is named.
std::string programToTime(benchmark::State& state, bool earlier, const char* ours);

// Runs `program --calc options...` on `input` once an iteration, each
// iteration's time the run's wall time: the best wall and the best processor
// time of the runs, or nothing, and the state told why, when a run failed.
std::optional<RunTimes> bestOfRuns(benchmark::State& state, const std::string& program,
                                   const std::vector<std::string>& options,
                                   const std::string& input, OutputTo output = OutputTo::null);

}  // namespace dalmoret::bench
