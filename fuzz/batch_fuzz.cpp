// SPDX-License-Identifier: MIT
// Input of any content for the batch calculator, as its standard input; its
// length picks the output form, and whether the winding sheets come too. Input and output are files
// in memory, so the calculator reads and writes real descriptors.

#include <sys/mman.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_calculator.hpp"
#include "fuzz_input.hpp"

namespace {

// A file in memory holding `bytes`, read from its start.
int memoryFile(const char* name, const std::uint8_t* bytes, std::size_t size) {
  const int descriptor = memfd_create(name, 0);
  dalmoret::fuzz::require(descriptor >= 0, "a file in memory can be made");
  for (std::size_t written = 0; written < size;) {
    const ssize_t count = write(descriptor, bytes + written, size - written);
    dalmoret::fuzz::require(count > 0, "a file in memory takes the input");
    written += static_cast<std::size_t>(count);
  }
  lseek(descriptor, 0, SEEK_SET);
  return descriptor;
}

std::string contentOf(int descriptor) {
  std::string content;
  char buffer[65536];
  ssize_t count;
  for (off_t at = 0; (count = pread(descriptor, buffer, sizeof buffer, at)) > 0; at += count) {
    content.append(buffer, static_cast<std::size_t>(count));
  }
  return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const dalmoret::BatchForm kForms[] = {dalmoret::BatchForm::plainWithAll,
                                               dalmoret::BatchForm::json, dalmoret::BatchForm::csv,
                                               dalmoret::BatchForm::plain};
  dalmoret::CalcOptions options;
  options.form = kForms[size % 4];
  options.jobs = 1;
  // Every other length also asks for the winding sheet of each design.
  options.sheet.shown = size / 4 % 2 == 1;
  const int input = memoryFile("batch-input", data, size);
  const int output = memoryFile("batch-output", data, 0);
  std::ostringstream errors;
  const int status = dalmoret::runBatchCalculator(options, input, output, errors);
  const std::string written = contentOf(output);
  close(input);
  close(output);
  dalmoret::fuzz::require(status >= 0 && status <= 2, "the exit status is 0, 1 or 2");
  // Status 1 without a message: a design stopped at a run-time error, which
  // its output shows.
  dalmoret::fuzz::require(status == 0 || !errors.str().empty() || (status == 1 && !written.empty()),
                          "a failure says what it is");
  return 0;
}
