// SPDX-License-Identifier: MIT
// The design chain: fifteen steps from the three typed values to the design.
//
// Each step is one assignment, evaluated in Extended from the stored singles
// and rounded once, when storeSingle stores it. A step that fails stores
// nothing, and the steps after it do not run. The steps record their errors
// in a RunStatus rather than raising them, so the batch runs the chain
// without unwinding; computeDesign raises the error where the chain stopped.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "design/design_values.hpp"
#include "design/selection_tables.hpp"
#include "runtime/number.hpp"
#include "runtime/run_error.hpp"

namespace dalmoret {

namespace {

// Written as singles: the chain uses 1.2 and 0.78 as their nearest floats
// (1.2 slightly above, 0.78 slightly below), which shows in the results.
constexpr float kSectionFactor = 1.2f;
constexpr float kWidthFactor = 10;
constexpr float kTurnsConstant = 11000;
constexpr float kCurrentDensity = 4;  // A per mm², both windings
constexpr float kWireFillFactor = 0.78f;

Extended extended(float value) { return Extended{value}; }

// The ten formula steps; the five look-ups are in the selection tables.
bool computePower(DesignValues& design, RunStatus& status) {
  storeSingle(design.power, extended(design.secondaryVoltage) * extended(design.secondaryCurrent),
              status);
  return true;
}

bool computeCoreSection(DesignValues& design, RunStatus& status) {
  storeSingle(
      design.coreSection,
      floorToInt(squareRoot(extended(design.primaryPower), status) * extended(kSectionFactor)),
      status);
  return true;
}

bool computeCoreWidth(DesignValues& design, RunStatus& status) {
  storeSingle(design.coreWidth,
              squareRoot(extended(design.coreSection), status) * extended(kWidthFactor), status);
  return true;
}

// The primary turns depend on the core section alone.
bool computePrimaryTurns(DesignValues& design, RunStatus& status) {
  storeSingle(design.primaryTurns,
              floorToInt(divide(kTurnsConstant, extended(design.coreSection), status)), status);
  return true;
}

bool computeTurnsPerVolt(DesignValues& design, RunStatus& status) {
  storeSingle(design.turnsPerVolt,
              divide(extended(design.primaryTurns), extended(design.primaryVoltage), status),
              status);
  return true;
}

bool computeSecondaryTurns(DesignValues& design, RunStatus& status) {
  storeSingle(design.secondaryTurns,
              extended(design.turnsPerVolt) * extended(design.secondaryVoltage), status);
  return true;
}

bool computeSecondaryWireSection(DesignValues& design, RunStatus& status) {
  storeSingle(design.secondaryWireSection,
              extended(design.secondaryCurrent) / extended(kCurrentDensity), status);
  return true;
}

bool computePrimaryCurrent(DesignValues& design, RunStatus& status) {
  storeSingle(design.primaryCurrent,
              divide(extended(design.primaryPower), extended(design.primaryVoltage), status),
              status);
  return true;
}

bool computePrimaryWireSection(DesignValues& design, RunStatus& status) {
  storeSingle(design.primaryWireSection,
              extended(design.primaryCurrent) / extended(kCurrentDensity), status);
  return true;
}

bool computeSecondaryWireDiameter(DesignValues& design, RunStatus& status) {
  storeSingle(design.secondaryWireDiameter,
              squareRoot(extended(design.secondaryWireSection) / extended(kWireFillFactor), status),
              status);
  return true;
}

using V = DesignValues;

// The table the chain runs, as a constant: each step it names is called
// directly and inlined where it is written here.
constexpr std::array<DesignStep, 15> kChainSteps = {{
    {&V::power, nullptr, computePower},
    {&V::primaryPower, &V::power, selection::lookUpPrimaryPower},
    {&V::coreSection, nullptr, computeCoreSection},
    {&V::coreWidth, nullptr, computeCoreWidth},
    {&V::laminationNumber, &V::coreWidth, selection::lookUpLamination},
    // Reads laminationNumber as the lamination look-up left it.
    {&V::coreWeight, &V::laminationNumber, selection::lookUpCoreWeight},
    {&V::bobbinNumber, &V::coreWidth, selection::lookUpBobbin},
    {&V::primaryTurns, nullptr, computePrimaryTurns},
    {&V::turnsPerVolt, nullptr, computeTurnsPerVolt},
    {&V::secondaryTurns, nullptr, computeSecondaryTurns},
    {&V::secondaryWireSection, nullptr, computeSecondaryWireSection},
    {&V::primaryCurrent, nullptr, computePrimaryCurrent},
    {&V::primaryWireSection, nullptr, computePrimaryWireSection},
    {&V::secondaryWireDiameter, nullptr, computeSecondaryWireDiameter},
    {&V::primaryWireDiameter, &V::primaryWireSection, selection::lookUpPrimaryWire},
}};

// Step `Step` of the chain, its function known when compiled; false once
// the chain stops.
template <std::size_t Step>
bool runStep(DesignValues& design, RunStatus& status, ChainOutcome& outcome) {
  constexpr auto run = kChainSteps[Step].run;
  const bool found = run(design, status);
  if (status.failed()) {
    outcome.error = status.error;
    return false;
  }
  if (!found) outcome.tableGaps |= std::uint32_t{1} << Step;
  outcome.completedSteps = Step + 1;
  return true;
}

template <std::size_t... Step>
ChainOutcome runChainSteps(DesignValues& design, std::index_sequence<Step...> /*steps*/) {
  ChainOutcome outcome;
  RunStatus status;
  // One step after the other, in order, up to the first that fails.
  (void)(runStep<Step>(design, status, outcome) && ...);
  return outcome;
}

}  // namespace

const std::array<DesignStep, 15> kDesignSteps = kChainSteps;

ChainOutcome runDesignChain(DesignValues& design) {
  return runChainSteps(design, std::make_index_sequence<kChainSteps.size()>());
}

void computeDesign(DesignValues& design) {
  const ChainOutcome outcome = runDesignChain(design);
  if (outcome.error != 0) throw RunError{outcome.error};
}

}  // namespace dalmoret
