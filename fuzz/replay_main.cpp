// SPDX-License-Identifier: MIT
// Runs a fuzz target over files instead of under libFuzzer: every file named,
// and every file in every directory named. Builds without libFuzzer use it to
// run the seeds and the inputs that once failed as tests.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_input.hpp"

namespace {

void runOne(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(stream)), {});
  // One byte past the input, so an empty input still has a valid pointer.
  std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  data.push_back(0);
  LLVMFuzzerTestOneInput(data.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  int inputs = 0;
  for (int index = 1; index < argc; ++index) {
    const std::filesystem::path named(argv[index]);
    if (!std::filesystem::exists(named)) continue;  // no input has failed yet
    if (std::filesystem::is_directory(named)) {
      for (const auto& entry : std::filesystem::directory_iterator(named)) {
        if (!entry.is_regular_file()) continue;
        runOne(entry.path());
        ++inputs;
      }
    } else {
      runOne(named);
      ++inputs;
    }
  }
  std::cout << inputs << " input(s) run\n";
  return inputs > 0 ? 0 : 1;
}
