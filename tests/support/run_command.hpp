// SPDX-License-Identifier: MIT
#pragma once

// Runs a shell command from a test and collects what it printed.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace dalmoret::support {

struct CommandResult {
  int exitStatus;      // -1 when the command did not exit normally
  std::string output;  // standard output (add 2>&1 to the command for errors)
};

inline CommandResult runCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, "popen failed"};
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

}  // namespace dalmoret::support
