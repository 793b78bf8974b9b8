// dalmoret in a web page: the program compiled to WebAssembly and shown in
// the page's canvas (scripts/build-web builds the page, scripts/serve
// serves it). The picture files are preloaded into /pictures. Beside the
// program, the page's quick form calculates through the batch calculator.

#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_calculator.hpp"
#include "hosts/web/web_host.hpp"
#include "program/program.hpp"

namespace {

// What the last calculation wrote: its output and its messages.
std::string calculatedText;
std::string calculationMessages;

std::string readWhole(int descriptor) {
  std::string text;
  char block[4096];
  ::lseek(descriptor, 0, SEEK_SET);
  for (ssize_t count; (count = ::read(descriptor, block, sizeof block)) > 0;) {
    text.append(block, static_cast<std::size_t>(count));
  }
  return text;
}

}  // namespace

int main() { dalmoret::runWeb(dalmoret::runProgramOnHost, "/pictures"); }

extern "C" {

// `dalmoret --calc` with the given arguments, one a line (UTF-8), exactly as
// the command line would run it; returns its exit status. Its output and its
// messages are then at dalmoretCalculatedText and dalmoretCalculationMessages.
EMSCRIPTEN_KEEPALIVE int dalmoretCalculate(const char* argumentLines) {
  std::vector<std::string> arguments;
  std::istringstream lines(argumentLines);
  for (std::string line; std::getline(lines, line);) arguments.push_back(line);
  // The output goes through a file of the page's memory, as it would to a
  // file on disk.
  const int output = ::open("/tmp/calculation", O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (output < 0) {
    calculatedText.clear();
    calculationMessages = "no room for the calculation";
    return 1;
  }
  std::ostringstream messages;
  const int status = dalmoret::runBatchCalculator(arguments, STDIN_FILENO, output, messages);
  calculatedText = readWhole(output);
  ::close(output);
  calculationMessages = messages.str();
  return status;
}

EMSCRIPTEN_KEEPALIVE const char* dalmoretCalculatedText() { return calculatedText.c_str(); }

EMSCRIPTEN_KEEPALIVE const char* dalmoretCalculationMessages() {
  return calculationMessages.c_str();
}

}  // extern "C"
