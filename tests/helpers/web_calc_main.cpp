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

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty() || arguments.front() != "--calc") {
    std::cerr << "usage: dalmoret_calc.js --calc [--json] [V1 V2 I]\n";
    return 2;
  }
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  return dalmoret::runBatchCalculator(rest, STDIN_FILENO, STDOUT_FILENO, std::cerr);
}
