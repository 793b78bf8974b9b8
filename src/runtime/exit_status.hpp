// SPDX-License-Identifier: MIT
#pragma once

// The exit statuses of the program, for every mode and host.

namespace dalmoret {

enum class ExitStatus {
  success = 0,
  failure = 1,       // a file, directory or device could not be used; the program failed
  usage = 2,         // a usage error, a bad key script, nowhere to show the program
  scriptEnded = 3,   // the key script ran out before the program ended
  signalBase = 128,  // ended by signal n: signalBase + n, as a shell reports it
};

constexpr int exitCode(ExitStatus status) { return static_cast<int>(status); }

constexpr int exitCodeForSignal(int signal) { return exitCode(ExitStatus::signalBase) + signal; }

// The status of a run ended by `signal`, as a shell reports it.
constexpr ExitStatus statusForSignal(int signal) {
  return static_cast<ExitStatus>(exitCodeForSignal(signal));
}

}  // namespace dalmoret
