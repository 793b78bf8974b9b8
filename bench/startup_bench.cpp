// SPDX-License-Identifier: MIT
// Start-up of the program against a bare process start: each iteration runs
// /bin/true and then the program, one after the other, so both see the
// machine in the same state. Besides the program's own time per run, the
// counters give the median of those paired ratios (program / true); a
// script that runs `--calc` once a design pays this on every line. --version
// and --calc load no host module, the headless run loads its own.
//
//   build/bench/startup_bench                          this build's program
//   DALMORET_STARTUP_PROGRAM=other/dalmoret build/bench/startup_bench
//                                                      another build, to compare

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;  // NOLINT: POSIX declares it nowhere else

namespace {

std::string programPath() {
  const char* other = std::getenv("DALMORET_STARTUP_PROGRAM");
  return other != nullptr && *other != '\0' ? other : DALMORET_PROGRAM;
}

// Runs a command with its standard streams on /dev/null and waits for it;
// returns how long that took in microseconds, or a negative number when it
// could not be started or failed.
double runMicroseconds(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
      .count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void startUp(benchmark::State& state, const std::vector<std::string>& options) {
  std::vector<std::string> command = {programPath()};
  command.insert(command.end(), options.begin(), options.end());
  std::vector<double> programTimes;
  std::vector<double> trueTimes;
  std::vector<double> ratios;
  for (auto _ : state) {
    const double bare = runMicroseconds({"/bin/true"});
    const double program = runMicroseconds(command);
    if (bare <= 0 || program <= 0) {
      state.SkipWithError("the program or /bin/true failed to run");
      return;
    }
    state.SetIterationTime(program / 1e6);
    programTimes.push_back(program);
    trueTimes.push_back(bare);
    ratios.push_back(program / bare);
  }
  state.counters["programUs"] = median(programTimes);
  state.counters["trueUs"] = median(trueTimes);
  state.counters["ratioToTrue"] = median(ratios);
}

void versionStartUp(benchmark::State& state) { startUp(state, {"--version"}); }
void calcStartUp(benchmark::State& state) { startUp(state, {"--calc", "220", "12", "1"}); }
void headlessRun(benchmark::State& state) {
  // A whole calculation through every screen, no shots, to the closing lines.
  startUp(state, {"--headless", "--keys", "k220{Enter}12{Enter}1{Enter}kkN"});
}

}  // namespace

BENCHMARK(versionStartUp)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(calcStartUp)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(headlessRun)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(100);
