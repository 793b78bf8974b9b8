// SPDX-License-Identifier: MIT
// dalmoret in a web page: the program compiled to WebAssembly and shown in
// the page's canvas (scripts/build-web builds the page, scripts/serve
// serves it). The picture files are preloaded into /pictures. Beside the
// program, the page's quick form calculates through the batch calculator and
// designs the transformer through the winding design, as the command line
// would.

#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_calculator.hpp"
#include "batch/batch_design.hpp"
#include "batch/batch_line.hpp"
#include "entry/command_line.hpp"
#include "batch/design_request.hpp"
#include "hosts/web/web_host.hpp"
#include "program/program.hpp"
#include "runtime/exit_status.hpp"
#include "runtime/translation.hpp"
#include "sheet/sheet_html.hpp"
#include "winding/winding_design.hpp"

namespace {

// The page writes the text a call below reads here, UTF-8 and NUL-ended:
// room for a request of eight secondaries with every field written out.
constexpr std::size_t kTextBufferSize = 4096;
std::array<char, kTextBufferSize> textBuffer{};

std::string bufferText() {
  textBuffer.back() = '\0';
  return textBuffer.data();
}

// What the last calculation wrote: its output and its messages; the last
// design's sheet, or why it has none.
std::string calculatedText;
std::string calculationMessages;
std::string valueRefusal;
std::string designSheet;
std::string designRefusal;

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

int main() {
  dalmoret::startTranslations();
  dalmoret::runWeb(dalmoret::runProgramOnHost, "/pictures");
}

extern "C" {

EMSCRIPTEN_KEEPALIVE char* dalmoretTextBuffer() { return textBuffer.data(); }

// `dalmoret --calc` with the arguments in the text buffer, one a line,
// exactly as the command line would run it; returns its exit status. Its
// output and its messages are then at dalmoretCalculatedText and
// dalmoretCalculationMessages.
EMSCRIPTEN_KEEPALIVE int dalmoretCalculate() {
  std::vector<std::string> arguments{"--calc"};
  std::istringstream lines(bufferText());
  for (std::string line; std::getline(lines, line);) arguments.push_back(line);
  // The output goes through a file of the page's memory, as it would to a
  // file on disk.
  const int output = ::open("/tmp/calculation", O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (output < 0) {
    calculatedText.clear();
    calculationMessages = "no room for the calculation";
    return dalmoret::exitCode(dalmoret::ExitStatus::failure);
  }
  std::ostringstream messages;
  const dalmoret::Result<dalmoret::CommandLine> line = dalmoret::readCommandLine(arguments);
  int status = dalmoret::exitCode(dalmoret::ExitStatus::usage);
  if (line.ok() && line.value().mode == dalmoret::RunMode::calc) {
    status = dalmoret::runBatchCalculator(line.value().calc, STDIN_FILENO, output, messages);
  } else {
    messages << "dalmoret: " << (line.ok() ? "--calc only" : line.refusal()) << "\n";
  }
  calculatedText = readWhole(output);
  ::close(output);
  calculationMessages = messages.str();
  return status;
}

EMSCRIPTEN_KEEPALIVE const char* dalmoretCalculatedText() { return calculatedText.c_str(); }

// The winding design of the request in the text buffer, a JSON object as
// `dalmoret --design --json` reads each line. Returns 1 when it is designed:
// its sheet, to show inside the page (its style, then the sheet), is then at
// dalmoretDesignSheet. Returns 0 when the request is refused: the reason,
// naming the field, is at dalmoretDesignRefusal.
EMSCRIPTEN_KEEPALIVE int dalmoretDesign() {
  designSheet.clear();
  designRefusal.clear();
  const dalmoret::Result<dalmoret::WindingRequest> request =
      dalmoret::requestFromJsonText(bufferText());
  if (!request.ok()) {
    designRefusal = request.refusal();
    return 0;
  }
  const dalmoret::Result<dalmoret::WindingDesign> design = dalmoret::designWinding(request.value());
  if (!design.ok()) {
    designRefusal = design.refusal();
    return 0;
  }
  designSheet = "<style>" + dalmoret::windingSheetHtmlStyle() + "</style>" +
                dalmoret::windingSheetHtmlFragment(design.value());
  return 1;
}

// Why the value in the text buffer, one field of the page's form, is
// refused, by the rules of the batch's reader for a value in a cell of its
// own; empty when it reads.
EMSCRIPTEN_KEEPALIVE const char* dalmoretValueRefusal() {
  const dalmoret::Result<float> value = dalmoret::parseDesignValue(bufferText());
  valueRefusal = value.ok() ? "" : value.refusal();
  return valueRefusal.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* dalmoretDesignSheet() { return designSheet.c_str(); }

EMSCRIPTEN_KEEPALIVE const char* dalmoretDesignRefusal() { return designRefusal.c_str(); }

EMSCRIPTEN_KEEPALIVE const char* dalmoretCalculationMessages() {
  return calculationMessages.c_str();
}

}  // extern "C"
