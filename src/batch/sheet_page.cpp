// SPDX-License-Identifier: MIT
#include "batch/sheet_page.hpp"

#include <ostream>
#include <string_view>

#include "batch/batch_design.hpp"
#include "batch/batch_io.hpp"
#include "batch/design_options.hpp"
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
  if (!options.help && options.values.size() != 3) {
    return Refusal{"three values are needed: V1 V2 I"};
  }
  return options;
}

// The request of the three values: a primary and one secondary, read as
// `--design --primary V1 --secondary V2:I` reads them, with the same
// messages.
Result<WindingRequest> readRequest(const PageOptions& options) {
  for (const std::string& value : options.values) {
    if (value.find(':') != std::string::npos) {
      return Refusal{"a value is a number, not " + echoValue(value)};
    }
  }
  DesignOptions design;
  design.form = DesignForm::html;
  design.primary = options.values[0];
  design.hz = std::to_string(options.hz);
  design.secondaries.push_back(options.values[1] + ":" + options.values[2]);
  return requestFromOptions(design);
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
    const Result<WindingRequest> request = readRequest(parsed.value());
    if (!request.ok()) {
      errors << kName << request.refusal() << "\n" << usageLine;
      return exitCode(ExitStatus::usage);
    }
    const Result<WindingDesign> design = designWinding(request.value());
    if (!design.ok()) {
      errors << kName << "no design: " << design.refusal() << "\n";
      return exitCode(ExitStatus::usage);
    }
    page = windingSheetHtmlPage(design.value());
  }
  const Result<Done> written = writeAll(output, page);
  if (!written.ok()) {
    errors << kName << "the page could not be written: " << written.refusal() << "\n";
    return exitCode(ExitStatus::failure);
  }
  return exitCode(ExitStatus::success);
}

}  // namespace dalmoret
