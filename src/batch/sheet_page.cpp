// SPDX-License-Identifier: MIT
#include "batch/sheet_page.hpp"

#include <cstring>
#include <ostream>
#include <string_view>

#include "batch/batch_design.hpp"
#include "batch/batch_io.hpp"
#include "runtime/exit_status.hpp"
#include "runtime/result.hpp"
#include "runtime/run_error.hpp"
#include "runtime/text.hpp"
#include "sheet/sheet_html.hpp"
#include "sheet/winding_sheet.hpp"

namespace dalmoret {

namespace {

constexpr std::string_view kName = "dalmoret --sheet-html: ";
constexpr std::string_view kUsage =
    "usage: dalmoret --sheet-html [--hz 60] V1 V2 I > hoja.html\n"
    "\n"
    "Writes the winding sheet of the transformer for primary voltage V1, secondary\n"
    "voltage V2 and secondary current I (whole numbers from 0 to 9999) as one\n"
    "printable A4 page of HTML to standard output: the figures, the warnings, the\n"
    "lamination with its dimensions and a cut through the window to scale.\n"
    "\n"
    "  --hz 60    for 60 Hz mains (default 50)\n"
    "  --help     this text\n";

struct PageOptions {
  SheetSettings settings;
  std::string values;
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
        options.settings.frequencyHz = hertz == "50" ? kMainsHz : kOtherMainsHz;
        continue;
      }
      return Refusal{"--hz takes 50 or 60, not " + echoValue(hertz)};
    }
    if (argument.size() > 1 && argument[0] == '-') {
      return Refusal{"unknown option " + echoValue(argument)};
    }
    options.values += argument;
    options.values += ' ';
  }
  return options;
}

}  // namespace

int runSheetPage(const std::vector<std::string>& arguments, int output, std::ostream& errors) {
  const Result<PageOptions> parsed = readPageOptions(arguments);
  if (!parsed.ok()) {
    errors << kName << parsed.refusal() << "\n" << kUsage.substr(0, kUsage.find('\n') + 1);
    return exitCode(ExitStatus::usage);
  }
  const PageOptions& options = parsed.value();
  std::string page;
  if (options.help) {
    page = kUsage;
  } else {
    const Result<BatchInputs> inputs = parseDesignLine(options.values);
    if (!inputs.ok()) {
      errors << kName << inputs.refusal() << "\n" << kUsage.substr(0, kUsage.find('\n') + 1);
      return exitCode(ExitStatus::usage);
    }
    const BatchDesign design = computeBatchDesign(inputs.value());
    if (design.stopped()) {
      errors << kName << "no sheet: the design stops with run-time error " << design.error << " ("
             << toUtf8(errorMessage(design.error)) << ")\n";
      return exitCode(ExitStatus::failure);
    }
    if (!hasWindingSheet(design.design)) {
      errors << kName
             << "no sheet: the design has no primary turns (a core section above 11000 cm²)\n";
      return exitCode(ExitStatus::failure);
    }
    page = windingSheetHtmlPage(computeWindingSheet(design.design, options.settings));
  }
  const int error = writeAll(output, page);
  if (error != 0) {
    errors << kName << "the page could not be written: " << std::strerror(error) << "\n";
    return exitCode(ExitStatus::failure);
  }
  return exitCode(ExitStatus::success);
}

}  // namespace dalmoret
