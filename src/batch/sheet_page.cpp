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
#include "runtime/run_error.hpp"
#include "runtime/text.hpp"
#include "runtime/translation.hpp"
#include "sheet/sheet_html.hpp"
#include "winding/winding_design.hpp"

namespace dalmoret {

namespace {

// Turns the parsed options into one text, either the usage or a finished HTML page, and writes it
// to the output descriptor in a single place. The values pass through two stages that can each
// refuse them, building the request and then designing the winding, and only a design that passes
// both is rendered. Refusals go to the error stream behind the command's name, before anything has
// been written to the output.
constexpr std::string_view kName = "dalmoret --sheet-html: ";
// The usage text, translated where it is written out.
constexpr const char* kUsage = translatable(
    "usage: dalmoret --sheet-html [--hz 60] V1 V2 I > hoja.html\n"
    "\n"
    "Writes the winding design of the transformer for primary voltage V1, one\n"
    "secondary of voltage V2 and current I (numbers from 0 to 9999, with a decimal\n"
    "point, or with a decimal comma where the values stand between blanks) as one\n"
    "printable A4 page of HTML to standard output: the figures, the warnings, the\n"
    "lamination with its dimensions, a cut through the window to scale and the\n"
    "materials to buy.\n"
    "\n"
    "  --hz 60    for 60 Hz mains (default 50)\n"
    "  --help     this text\n");

// The page of the winding design of three values as the batch reads them
// (each kept as typed): a primary and one ac secondary at `hz`; or why the
// design refuses them, naming the field.
Result<std::string> designPage(const BatchInputs& values, int hz) {
  const Result<WindingRequest> request = classicRequest(
      values.typedPrimaryVoltage, values.typedSecondaryVoltage, values.typedSecondaryCurrent, hz);
  // The refusal is wrapped anew because the two Results hold different value types; its text
  // passes on unchanged.
  if (!request.ok()) return Refusal{request.refusal()};
  const Result<WindingDesign> design = designWinding(request.value());
  if (!design.ok()) return Refusal{design.refusal()};
  return windingSheetHtmlPage(design.value());
}

}  // namespace

int runSheetPage(const SheetPageOptions& options, int output, std::ostream& errors) {
  const std::string usage = translate(kUsage);
  // Tested before help, so a refused command line that also has --help gets the refusal and status
  // 2.
  if (!options.refusal.empty()) {
    // Only the first line of the usage, its newline included; with no newline in the translation,
    // npos + 1 wraps to 0 and nothing is added.
    errors << kName << options.refusal << "\n" << usage.substr(0, usage.find('\n') + 1);
    return exitCode(ExitStatus::usage);
  }
  std::string page;
  if (options.help) {
    page = usage;
  } else {
    const Result<std::string> designed = designPage(options.design, options.hz);
    if (!designed.ok()) {
      errors << kName << designed.refusal() << "\n";
      return exitCode(ExitStatus::usage);
    }
    page = designed.value();
  }
  // Help takes this path too, so a usage text that cannot be written also ends in failure.
  const Result<Done> written = writeAll(output, page);
  if (!written.ok()) {
    errors << kName << translate("the page could not be written: {1}", {written.refusal()}) << "\n";
    return exitCode(ExitStatus::failure);
  }
  return exitCode(ExitStatus::success);
}

}  // namespace dalmoret
