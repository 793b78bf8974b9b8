// Input of any content for the batch calculator, as its standard input; its
// length picks plain or JSON output.

#include <sstream>
#include <string>
#include <vector>

#include "app/batch_calculator.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> options;
  if (size % 2 == 1) options.emplace_back("--json");
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream output;
  std::ostringstream errors;
  const int status = dalmoret::runBatchCalculator(options, input, output, errors);
  dalmoret::fuzz::require(status >= 0 && status <= 2, "the exit status is 0, 1 or 2");
  dalmoret::fuzz::require(status == 0 || !errors.str().empty(), "a failure says what it is");
  return 0;
}
