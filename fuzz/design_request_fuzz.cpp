// SPDX-License-Identifier: MIT
// A winding design request of any content: after its first byte, a line of
// JSON Lines input (an even first byte) or the words of a --design command
// line, one a line (an odd one). Whatever it is, the request is read, refused
// in a sentence or designed, and a design is written in every form; the
// answer object reads back as JSON.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "batch/design_request.hpp"
#include "entry/command_line.hpp"
#include "fuzz_input.hpp"
#include "runtime/json_reader.hpp"
#include "sheet/design_text.hpp"
#include "sheet/sheet_html.hpp"
#include "winding/winding_design.hpp"

namespace {

using dalmoret::fuzz::require;

void designAndWrite(const dalmoret::Result<dalmoret::WindingRequest>& request) {
  if (!request.ok()) {
    require(!request.refusal().empty(), "a refused request says why");
    return;
  }
  const dalmoret::Result<dalmoret::WindingDesign> design = dalmoret::designWinding(request.value());
  if (!design.ok()) {
    require(!design.refusal().empty(), "a refused design says why");
    return;
  }
  const std::string json = dalmoret::designJson(design.value());
  require(dalmoret::readJson(json).ok(), "the answer object is JSON");
  require(!dalmoret::designPlain(design.value()).empty(), "the plain sheet has text");
  require(!dalmoret::windingSheetHtmlPage(design.value()).empty(), "the page has text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    designAndWrite(dalmoret::requestFromJsonText(text));
    return 0;
  }
  std::vector<std::string> words{"--design"};
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  const dalmoret::Result<dalmoret::CommandLine> line = dalmoret::readCommandLine(words);
  if (!line.ok()) {
    require(!line.refusal().empty(), "a refused command line says why");
    return 0;
  }
  if (line.value().mode == dalmoret::RunMode::design && line.value().design.primary) {
    designAndWrite(dalmoret::requestFromOptions(line.value().design));
  }
  return 0;
}
