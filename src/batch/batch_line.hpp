// SPDX-License-Identifier: MIT
#pragma once

// One line of a batch, read as people write it: three numbers from 0 to 9999,
// each with a decimal point, or a decimal comma where the values stand
// between blanks ("230 12 0,5"), separated by blanks, by commas ("230,12,0.5"),
// or by semicolons as a Spanish spreadsheet writes them ("230;12;0,5"), in
// double quotes or not, with separators after the last. A line or a value
// that could mean two things is refused, never guessed. The quick form of
// the page reads its fields with the same rules.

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
  // 0.1 is 0.1), for the winding design; meaningful only when the line was
  // read for them (LineReading::singlesAndTyped).
  double typedPrimaryVoltage = 0;
  double typedSecondaryVoltage = 0;
  double typedSecondaryCurrent = 0;
};

// What a reading of a line must give: the singles the design chain takes,
// or those and the typed values the winding sheet takes too. Reading the
// typed values costs a conversion of each decimal, which the classic design
// alone does not need.
enum class LineReading { singles, singlesAndTyped };

// A line that holds no design: blanks only, or a comment, whose first
// character other than a blank is "#".
bool isSkippedLine(std::string_view line);

// The three values of a line, once the separators (and blanks) that end it
// are dropped:
// - with a double quote: the cells between semicolons, else between commas,
//   else between blanks (outside the quotes); a quoted cell is one value
//   with a decimal point or comma ("230","12","0,5");
// - with a ";": the values between the semicolons, each with a decimal point
//   or a decimal comma;
// - else, where a comma stands before a digit and a blank alone between two
//   values: the values between the blanks, the comma a decimal comma
//   ("230 12 0,5"); should that give no design while commas as separators
//   would ("12 1,5"), or give another one ("230 12 ,5"), the line is refused
//   with both readings;
// - else the values between blanks or commas (blanks around a comma allowed),
//   each with a decimal point.
// A value is digits with at most one decimal separator and an optional
// exponent as the JSON and CSV forms write one ("1e-04"); one to three
// digits, a separator and three more ("1.000", "1,250") are refused with
// both readings, the separator's as a decimal one and as one between
// thousands. A refusal says what is wrong in a sentence in the user's
// language.
Result<BatchInputs> parseDesignLine(std::string_view line,
                                    LineReading reading = LineReading::singlesAndTyped);

// One value in a cell of its own (a field of the page's form), by the rules
// of a value between semicolons; blanks around it are ignored.
Result<float> parseDesignValue(std::string_view text);

}  // namespace dalmoret
