#pragma once

// One line of a batch: its three values read, and the design computed from a
// fresh record, with where the chain stopped and which look-ups found no row.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "design/design_values.hpp"
#include "runtime/parsed.hpp"

namespace dalmoret {

// The entry field takes at most four digits.
inline constexpr int kLargestBatchValue = 9999;

struct BatchInputs {
  int primaryVoltage = 0;
  int secondaryVoltage = 0;
  int secondaryCurrent = 0;
};

// Three whole numbers from 0 to 9999 in digits only (leading zeros allowed),
// separated by blanks or by one comma with blanks around it. A refusal says
// what is wrong in a sentence.
Parsed<BatchInputs> parseDesignLine(std::string_view line);

// A refused value as it may be shown on standard error, in quotes: made
// printable (printableText), and a long value cut.
std::string echoValue(std::string_view value);

struct BatchDesign {
  BatchInputs inputs;
  DesignValues design;  // as the chain left it, before the screens shorten fields
  int error = 0;        // the run-time error that stopped the chain, 0 when none
  // Steps of kDesignSteps that completed; when error is not 0, the step at
  // this index raised it.
  std::size_t completedSteps = 0;
  std::uint32_t tableGaps = 0;  // bit i: step i is a look-up that found no row

  bool stopped() const { return error != 0; }
  bool hasGap(std::size_t step) const { return (tableGaps >> step & 1) != 0; }
};

BatchDesign computeBatchDesign(const BatchInputs& inputs);

}  // namespace dalmoret
