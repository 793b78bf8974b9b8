// SPDX-License-Identifier: MIT
#include "batch_runs.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>

#include "batch/batch_io.hpp"

namespace dalmoret::bench {

// The fixed seed makes every call draw the same sequence, so a shorter sample is the beginning of
// a longer one.
std::vector<BatchInputs> sampleInputs(std::size_t count) {
  std::mt19937 random(14);
  auto upTo = [&](int largest) {
    return static_cast<float>(std::uniform_int_distribution<int>(0, largest)(random));
  };
  std::vector<BatchInputs> inputs;
  for (std::size_t index = 0; index < count; ++index) {
    BatchInputs design;
    // The draw is 0 to 9, so 0 to 6 gives seven designs in ten the small ranges: 1 to 400, 1 to
    // 120 and 0 to 60. Braces evaluate their items left to right, which keeps the order of the
    // draws fixed.
    if (upTo(9) < 7) {
      design = {1 + upTo(399), 1 + upTo(119), upTo(60)};
    } else {
      design = {upTo(9999), upTo(9999), upTo(9999)};
    }
    // Whole numbers: typed, they are the same as doubles.
    design.typedPrimaryVoltage = design.primaryVoltage;
    design.typedSecondaryVoltage = design.secondaryVoltage;
    design.typedSecondaryCurrent = design.secondaryCurrent;
    inputs.push_back(design);
  }
  return inputs;
}

namespace {

std::map<std::size_t, std::string>& inputFiles() {
  static std::map<std::size_t, std::string> files;
  return files;
}

}  // namespace

// The reference stays good when files for other counts are added, since a map does not move its
// entries.
const std::string& sampleInputFile(std::size_t count) {
  std::map<std::size_t, std::string>& files = inputFiles();
  if (files.count(count) != 0) return files[count];
  // A writable array, because mkstemp puts the name it chose over the X's.
  char name[] = "/tmp/dalmoret-batch-bench-XXXXXX";
  const int descriptor = mkstemp(name);
  std::string text;
  for (const BatchInputs& inputs : sampleInputs(count)) {
    // Whole numbers, as the sample holds them.
    text += std::to_string(static_cast<int>(inputs.primaryVoltage)) + ' ' +
            std::to_string(static_cast<int>(inputs.secondaryVoltage)) + ' ' +
            std::to_string(static_cast<int>(inputs.secondaryCurrent)) + '\n';
  }
  if (descriptor < 0 || !writeAll(descriptor, text).ok()) std::abort();
  close(descriptor);
  if (files.empty()) {
    // The map is still empty only before the first file is entered, so the handler is registered
    // once. The map was built before this registration, so at exit the handler runs before the map
    // is destroyed.
    std::atexit([] {
      for (const auto& file : inputFiles()) unlink(file.second.c_str());
    });
  }
  return files[count] = name;
}

RunTimes timesOfRun(const std::string& program, const std::vector<std::string>& options,
                    const std::string& input, OutputTo output) {
  int ends[2] = {-1, -1};
  if (output == OutputTo::pipe && pipe(ends) != 0) return {-1, -1};
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int in = open(input.c_str(), O_RDONLY);
    const int out = output == OutputTo::pipe ? ends[1] : open("/dev/null", O_WRONLY);
    // 127 is above 1, so the parent counts a failed open or execv as a failed run.
    if (in < 0 || out < 0) _exit(127);
    if (output == OutputTo::pipe) close(ends[0]);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    std::vector<char*> arguments{const_cast<char*>(program.c_str()), const_cast<char*>("--calc")};
    for (const std::string& option : options) {
      arguments.push_back(const_cast<char*>(option.c_str()));
    }
    arguments.push_back(nullptr);
    execv(program.c_str(), arguments.data());
    // Reached only when execv fails. _exit skips the inherited exit handlers, which would
    // otherwise delete the parent's input files.
    _exit(127);
  }
  if (output == OutputTo::pipe) {
    // While the parent held this write end open, the loop below would never see the end of the
    // output.
    close(ends[1]);
    std::vector<char> bytes(64 * 1024);
    // The pipe is emptied before the wait: a child blocked on a full pipe would never exit.
    while (read(ends[0], bytes.data(), bytes.size()) > 0) {
    }
    close(ends[0]);
  }
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this child alone, not a sum over earlier runs.
  wait4(child, &status, 0, &usage);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
  auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return {-1, -1};
  return {elapsed.count(), seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

std::string programToTime(benchmark::State& state, bool earlier, const char* ours) {
  if (!earlier) return ours;
  const char* baseline = std::getenv("DALMORET_BASELINE");
  if (baseline == nullptr) {
    state.SkipWithError("DALMORET_BASELINE names no earlier build");
    return {};
  }
  return baseline;
}

std::optional<RunTimes> bestOfRuns(benchmark::State& state, const std::string& program,
                                   const std::vector<std::string>& options,
                                   const std::string& input, OutputTo output) {
  RunTimes best{0, 0};
  for (auto _ : state) {
    const RunTimes times = timesOfRun(program, options, input, output);
    if (times.wall < 0) {
      state.SkipWithError("the program failed");
      return std::nullopt;
    }
    state.SetIterationTime(times.wall);
    if (best.wall == 0 || times.wall < best.wall) best.wall = times.wall;
    if (best.processor == 0 || times.processor < best.processor) best.processor = times.processor;
  }
  return best;
}

}  // namespace dalmoret::bench
