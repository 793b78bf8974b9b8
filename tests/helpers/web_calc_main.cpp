// SPDX-License-Identifier: MIT
// `dalmoret --calc` compiled to WebAssembly and run under node, so that the
// browser's number model can be compared with the native program's.
//
//   node dalmoret_calc.js --calc [--json] [V1 V2 I]

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "batch/batch_calculator.hpp"
#include "entry/command_line.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty() || arguments.front() != "--calc") {
    std::cerr << "usage: dalmoret_calc.js --calc [--json] [V1 V2 I]\n";
    return 2;
  }
  const dalmoret::Result<dalmoret::CommandLine> line = dalmoret::readCommandLine(arguments);
  if (!line.ok()) {
    std::cerr << "dalmoret: " << line.refusal() << "\n";
    return 2;
  }
  return dalmoret::runBatchCalculator(line.value().calc, STDIN_FILENO, STDOUT_FILENO, std::cerr);
}
