// SPDX-License-Identifier: MIT
#include "batch/sheet_page.hpp"

#include <ostream>
#include <string_view>

#include "batch/batch_design.hpp"
#include "batch/batch_io.hpp"
#include "batch/batch_line.hpp"
#include "batch/design_request.hpp"
#include "runtime/exit_status.hpp"
#include "runtime/result.hpp"
#include "sheet/sheet_html.hpp"
#include "winding/winding_design.hpp"

namespace dalmoret {

namespace {

constexpr std::string_view kName = "dalmoret --sheet-html: ";
constexpr std::string_view kUsage =
    "usage: dalmoret --sheet-html [--hz 60] V1 V2 I > hoja.html\n"
    "\n"
    "Writes the winding design of the transformer for primary voltage V1, one\n"
    "secondary of voltage V2 and current I (decimals with a point or a comma) as\n"
    "one printable A4 page of HTML to standard output: the figures, the warnings,\n"
    "the lamination with its dimensions, a cut through the window to scale and the\n"
    "materials to buy.\n"
    "\n"
    "  --hz 60    for 60 Hz mains (default 50)\n"
    "  --help     this text\n";

struct PageOptions {
  int hz = 50;
  std::vector<std::string> values;
  bool help = false;
};

Result<PageOptions> readPageOptions(const std::vector<std::string>& arguments) {
  PageOptions options;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      return options;
    }
    if (argument == "--hz" || argument.starts_with("--hz=")) {
      std::string_view hertz;
      if (argument.size() > 4) {
        hertz = std::string_view(argument).substr(5);
      } else if (index + 1 < arguments.size()) {
        hertz = arguments[++index];
      }
      if (hertz == "50" || hertz == "60") {
        options.hz = hertz == "50" ? 50 : 60;
        continue;
      }
      return Refusal{"--hz takes 50 or 60, not " + echoValue(hertz)};
    }
    if (argument.size() > 1 && argument[0] == '-') {
      return Refusal{"unknown option " + echoValue(argument)};
    }
    options.values.push_back(argument);
  }
  return options;
}

// The page of the winding design of three values as the batch reads them
// (each kept as typed): a primary and one ac secondary at `hz`; or why the
// design refuses them, naming the field.
Result<std::string> designPage(const BatchInputs& values, int hz) {
  const Result<WindingRequest> request = classicRequest(
      values.typedPrimaryVoltage, values.typedSecondaryVoltage, values.typedSecondaryCurrent, hz);
  if (!request.ok()) return Refusal{request.refusal()};
  const Result<WindingDesign> design = designWinding(request.value());
  if (!design.ok()) return Refusal{design.refusal()};
  return windingSheetHtmlPage(design.value());
}

}  // namespace

int runSheetPage(const std::vector<std::string>& arguments, int output, std::ostream& errors) {
  const std::string_view usageLine = kUsage.substr(0, kUsage.find('\n') + 1);
  const Result<PageOptions> parsed = readPageOptions(arguments);
  if (!parsed.ok()) {
    errors << kName << parsed.refusal() << "\n" << usageLine;
    return exitCode(ExitStatus::usage);
  }
  std::string page;
  if (parsed.value().help) {
    page = kUsage;
  } else {
    std::string line;
    for (const std::string& value : parsed.value().values) line += value + ' ';
    const Result<BatchInputs> values = parseDesignLine(line);
    if (!values.ok()) {
      errors << kName << values.refusal() << "\n" << usageLine;
      return exitCode(ExitStatus::usage);
    }
    const Result<std::string> designed = designPage(values.value(), parsed.value().hz);
    if (!designed.ok()) {
      errors << kName << designed.refusal() << "\n";
      return exitCode(ExitStatus::usage);
    }
    page = designed.value();
  }
  const Result<Done> written = writeAll(output, page);
  if (!written.ok()) {
    errors << kName << "the page could not be written: " << written.refusal() << "\n";
    return exitCode(ExitStatus::failure);
  }
  return exitCode(ExitStatus::success);
}

}  // namespace dalmoret
