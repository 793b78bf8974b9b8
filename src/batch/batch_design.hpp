// SPDX-License-Identifier: MIT
#pragma once

// One design of a batch: computed from a fresh record, with where the chain
// stopped and which look-ups found no row.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "batch/batch_line.hpp"
#include "design/design_values.hpp"

namespace dalmoret {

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
