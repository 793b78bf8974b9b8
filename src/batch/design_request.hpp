// SPDX-License-Identifier: MIT
#pragma once

// The readers of a winding design's request: a JSON object (one line of
// `--design --json`'s input), the options of `--design`, and the three values
// of the classic design. Each checks every field's kind and range and refuses
// the first fault with a sentence that starts with the field it names, in
// the same words whichever reader found it; designWinding checks what needs
// the whole request.
//
// The order of refusals: first a value missing, of the wrong kind or out of
// range, fields in the order of the request's table (primary, dualPrimary,
// hz, secondaries with each secondary's volts, amps, centreTap and load in
// their order, flux, currentDensity, insulation, materialGroup,
// thermalClass, ambient, lamination); then an unknown field, in the order
// the fields stand in the typed request.

#include <string_view>

#include "batch/design_options.hpp"
#include "runtime/json_reader.hpp"
#include "runtime/result.hpp"
#include "winding/winding_request.hpp"

namespace dalmoret {

Result<WindingRequest> requestFromJson(const JsonValue& request);
Result<WindingRequest> requestFromJsonText(std::string_view line);

// The options of `--design` with a primary (DesignOptions::primary given).
Result<WindingRequest> requestFromOptions(const DesignOptions& options);

// The design of the classic three values, as typed, at the mains frequency
// `hz`: one primary, one ac secondary, every other field its default;
// refused where a value is out of its field's range.
Result<WindingRequest> classicRequest(double primary, double volts, double amps, int hz);

// A secondary as the command line writes it: V:I[:LOAD], V as "15", "2x15"
// or "15-0-15" (a centre tap), decimals with a point or a comma.
Result<SecondaryRequest> parseSecondaryOption(std::string_view text, int number);

}  // namespace dalmoret
