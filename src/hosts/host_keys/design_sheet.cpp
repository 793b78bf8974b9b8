// SPDX-License-Identifier: MIT
#include "hosts/host_keys/design_sheet.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include "batch/design_request.hpp"
#include "runtime/translation.hpp"
#include "sheet/sheet_html.hpp"
#include "winding/winding_design.hpp"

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
  // The entry fields hold whole numbers, so each single is the value as typed.
  const Result<WindingRequest> request =
      classicRequest(design.primaryVoltage, design.secondaryVoltage, design.secondaryCurrent,
                     50);
  if (!request.ok()) {
    return Refusal{translate("this design has no sheet: {1}", {request.refusal()})};
  }
  const Result<WindingDesign> winding = designWinding(request.value());
  if (!winding.ok()) {
    return Refusal{translate("this design has no sheet: {1}", {winding.refusal()})};
  }
  return windingSheetHtmlPage(winding.value());
}

std::string sheetFileStem(const TypedDesign& design) {
  return "hoja-" + figureText(design.primaryVoltage) + "V-" + figureText(design.secondaryVoltage) +
         "V-" + figureText(design.secondaryCurrent) + "A";
}

}  // namespace dalmoret
