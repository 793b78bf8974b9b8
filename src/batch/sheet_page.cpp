// SPDX-License-Identifier: MIT
#include "batch/sheet_page.hpp"

#include <ostream>
#include <string_view>

#include "batch/batch_design.hpp"
#include "batch/batch_io.hpp"
#include "runtime/exit_status.hpp"
#include "runtime/result.hpp"
#include "runtime/run_error.hpp"
#include "runtime/text.hpp"
#include "runtime/translation.hpp"
#include "sheet/sheet_html.hpp"
#include "sheet/winding_sheet.hpp"

namespace dalmoret {

namespace {

constexpr std::string_view kName = "dalmoret --sheet-html: ";
// The usage text, translated where it is written out.
constexpr const char* kUsage = translatable(
    "usage: dalmoret --sheet-html [--hz 60] V1 V2 I > hoja.html\n"
    "\n"
    "Writes the winding sheet of the transformer for primary voltage V1, secondary\n"
    "voltage V2 and secondary current I (numbers from 0 to 9999, with a decimal\n"
    "point, or with a decimal comma where the values stand between blanks) as one\n"
    "printable A4 page of HTML to standard output: the figures, the warnings, the\n"
    "lamination with its dimensions and a cut through the window to scale.\n"
    "\n"
    "  --hz 60    for 60 Hz mains (default 50)\n"
    "  --help     this text\n");

}  // namespace

int runSheetPage(const SheetPageOptions& options, int output, std::ostream& errors) {
  const std::string usage = translate(kUsage);
  if (!options.refusal.empty()) {
    errors << kName << options.refusal << "\n" << usage.substr(0, usage.find('\n') + 1);
    return exitCode(ExitStatus::usage);
  }
  std::string page;
  if (options.help) {
    page = usage;
  } else {
    const BatchDesign design = computeBatchDesign(options.design);
    if (design.stopped()) {
      errors << kName
             << translate("no sheet: the design stops with run-time error {1} ({2})",
                          {std::to_string(design.error), toUtf8(errorMessage(design.error))})
             << "\n";
      return exitCode(ExitStatus::failure);
    }
    if (!hasWindingSheet(design.design)) {
      errors << kName
             << translate(
                    "no sheet: the design has no primary turns (a core section above 11000 cm²)")
             << "\n";
      return exitCode(ExitStatus::failure);
    }
    page = windingSheetHtmlPage(computeWindingSheet(design.design, options.settings));
  }
  const Result<Done> written = writeAll(output, page);
  if (!written.ok()) {
    errors << kName << translate("the page could not be written: {1}", {written.refusal()}) << "\n";
    return exitCode(ExitStatus::failure);
  }
  return exitCode(ExitStatus::success);
}

}  // namespace dalmoret
