// SPDX-License-Identifier: MIT
#include "batch/batch_design.hpp"

#include <algorithm>
#include <string>

#include "runtime/printable.hpp"

namespace dalmoret {

namespace {

// Longest piece of a refused value echoed in a message.
constexpr std::size_t kLongestEcho = 20;

}  // namespace

std::string echoValue(std::string_view value) {
  std::size_t cut = std::min(value.size(), kLongestEcho);
  // Not inside a letter: back to its first byte (a UTF-8 letter has at most
  // three more).
  for (int back = 0; back < 3 && cut > 0 && cut < value.size(); ++back) {
    if ((static_cast<unsigned char>(value[cut]) & 0xC0u) != 0x80u) break;
    --cut;
  }
  return "'" + printableText(value.substr(0, cut)) + (cut < value.size() ? "...'" : "'");
}

BatchDesign computeBatchDesign(const BatchInputs& inputs) {
  BatchDesign result;
  result.inputs = inputs;
  DesignValues& design = result.design;
  design.primaryVoltage = inputs.primaryVoltage;
  design.secondaryVoltage = inputs.secondaryVoltage;
  design.secondaryCurrent = inputs.secondaryCurrent;
  const ChainOutcome outcome = runDesignChain(design);
  result.error = outcome.error;
  result.completedSteps = outcome.completedSteps;
  result.tableGaps = outcome.tableGaps;
  return result;
}

}  // namespace dalmoret
