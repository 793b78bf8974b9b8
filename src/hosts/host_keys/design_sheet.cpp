// SPDX-License-Identifier: MIT
#include "hosts/host_keys/design_sheet.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include "batch/batch_design.hpp"
#include "runtime/run_error.hpp"
#include "runtime/text.hpp"
#include "runtime/translation.hpp"
#include "sheet/sheet_html.hpp"
#include "sheet/winding_sheet.hpp"

namespace dalmoret {
namespace {

// A figure in digits and at most one point: the entry fields give whole
// numbers from 0 to 9999; anything else is written in full, never with an
// exponent, a sign or a letter.
std::string figureText(float value) {
  if (!std::isfinite(value) || value < 0) return "0";
  char digits[64];
  const auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
  if (error != std::errc()) return "0";
  return {digits, end};
}

}  // namespace

Result<std::string> printableSheetOfDesign(const TypedDesign& design) {
  const BatchDesign computed = computeBatchDesign(
      BatchInputs{design.primaryVoltage, design.secondaryVoltage, design.secondaryCurrent});
  if (computed.stopped()) {
    return Refusal{
        translate("this design has no sheet: it stops with run-time error {1} ({2})",
                  {std::to_string(computed.error), toUtf8(errorMessage(computed.error))})};
  }
  if (!hasWindingSheet(computed.design)) {
    return Refusal{translate("this design has no sheet: it has no primary turns")};
  }
  return windingSheetHtmlPage(computeWindingSheet(computed.design, SheetSettings{}));
}

std::string sheetFileStem(const TypedDesign& design) {
  return "hoja-" + figureText(design.primaryVoltage) + "V-" + figureText(design.secondaryVoltage) +
         "V-" + figureText(design.secondaryCurrent) + "A";
}

}  // namespace dalmoret
