// SPDX-License-Identifier: MIT
#pragma once

// One line of a batch, read as people write it: three numbers from 0 to 9999,
// each with a decimal point, or a decimal comma where the values stand
// between blanks ("230 12 0,5"), separated by blanks, by commas ("230,12,0.5"),
// or by semicolons as a Spanish spreadsheet writes them ("230;12;0,5"). A
// line that could mean two things is refused, never guessed.

#include <string_view>

#include "runtime/result.hpp"

namespace dalmoret {

// The entry field takes at most four digits.
inline constexpr int kLargestBatchValue = 9999;

// The three values as the design takes them: each the single the number model
// reads from the text typed, as the entry field's value would be.
struct BatchInputs {
  float primaryVoltage = 0;
  float secondaryVoltage = 0;
  float secondaryCurrent = 0;
  // The same values as typed, each the double nearest its decimal (a typed
  // 0.1 is 0.1), for the winding design.
  double typedPrimaryVoltage = 0;
  double typedSecondaryVoltage = 0;
  double typedSecondaryCurrent = 0;
};

// A line that holds no design: blanks only, or a comment, whose first
// character other than a blank is "#".
bool isSkippedLine(std::string_view line);

// The three values of a line:
// - with a ";": the values between the semicolons, each with a decimal point
//   or a decimal comma;
// - else, where a comma stands between two digits and a blank alone between
//   two values: the values between the blanks, the comma a decimal comma
//   ("230 12 0,5"); should that give no design while commas as separators
//   would ("12 1,5"), the line is refused with both readings;
// - else the values between blanks or commas (blanks around a comma allowed),
//   each with a decimal point.
// A refusal says what is wrong in a sentence in the user's language.
Result<BatchInputs> parseDesignLine(std::string_view line);

}  // namespace dalmoret
