// SPDX-License-Identifier: MIT
// The design chain: fifteen steps from the three typed values to the design.
//
// Each step is one assignment, evaluated in Extended from the stored singles
// and rounded once, when storeSingle stores it. A step that fails stores
// nothing, and the steps after it do not run. The steps record their errors
// in a RunStatus rather than raising them, so the batch runs the chain
// without unwinding; computeDesign raises the error where the chain stopped.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "design/design_values.hpp"
#include "design/selection_tables.hpp"
#include "runtime/decimal_scaling.hpp"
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

using selection::kLargestFloored;
using selection::wholeBelow;

Extended extended(float value) { return Extended{value}; }

// Most steps are first evaluated in double, which is quicker than Extended
// on the machines the batch runs on. The double result lies within a unit or
// two in its last place of the exact value, as the Extended one does within
// a far smaller distance; unless the exact value lies near a point where the
// stored single changes (halfway between two singles, or a whole number for
// a step that rounds down), both store the same single, and the double's is
// stored. Near such a point, and wherever an operand could raise a run-time
// error, the step is evaluated in Extended as written. No step's double
// evaluation underflows: its operands are singles, whose products, quotients
// and roots stay far inside the double range, so a zero is an exact zero.
double wide(float value) { return double{value}; }

// Units in the last place of a double that must separate a result from a
// point where its stored single changes: far more than the error of any
// step's double evaluation, and so few that hardly any result comes closer.
constexpr std::uint64_t kSlackUnits = 64;

// Whether a double within two units of the exact value stores the single the
// exact value stores: a normal single's range, and not near a point halfway
// between two singles (a one and then 28 zeros below the single's bits).
bool storesAsExactValue(double value) {
  const double magnitude = std::fabs(value);
  if (magnitude == 0) return true;
  if (!(magnitude >= 0x1p-126 && magnitude < 0x1p127)) return false;
  constexpr std::uint64_t kHalfway = std::uint64_t{1} << 28;
  const std::uint64_t below = bitsOfDouble(value) & (2 * kHalfway - 1);
  // Unsigned: far below the halfway point wraps round to a large difference.
  return below + kSlackUnits - kHalfway > 2 * kSlackUnits;
}

// Whether a double within two units of the exact value rounds down to the
// whole number the exact value rounds down to: not near a whole number.
bool floorsAsExactValue(double value) {
  if (value == 0) return true;
  if (!(std::fabs(value) < kLargestFloored)) return false;
  const double fraction = value - wholeBelow(value);
  const double slack = std::fabs(value) * 0x1p-46;  // kSlackUnits units
  return fraction > slack && fraction < 1 - slack;
}

// The fast forms: each stores the single and returns true, or stores nothing
// and returns false where the step must be evaluated in Extended.
bool storedFromDouble(float& field, double value, RunStatus& status) {
  if (!storesAsExactValue(value)) return false;
  storeSingleOfDouble(field, value, status);
  return true;
}

bool storedFloorFromDouble(float& field, double value, RunStatus& status) {
  if (!floorsAsExactValue(value)) return false;
  storeSingleOfDouble(field, wholeBelow(value), status);
  return true;
}

// The ten formula steps; the five look-ups are in the selection tables.
bool computePower(DesignValues& design, RunStatus& status) {
  // Exact in double: a product of two singles has at most 48 significant bits.
  storeSingleOfDouble(design.power, wide(design.secondaryVoltage) * wide(design.secondaryCurrent),
                      status);
  return true;
}

bool computeCoreSection(DesignValues& design, RunStatus& status) {
  if (design.primaryPower >= 0 &&
      storedFloorFromDouble(design.coreSection,
                            std::sqrt(wide(design.primaryPower)) * wide(kSectionFactor), status)) {
    return true;
  }
  storeSingle(
      design.coreSection,
      floorToInt(squareRoot(extended(design.primaryPower), status) * extended(kSectionFactor)),
      status);
  return true;
}

bool evaluateCoreWidth(DesignValues& design, RunStatus& status) {
  if (design.coreSection >= 0 &&
      storedFromDouble(design.coreWidth, std::sqrt(wide(design.coreSection)) * wide(kWidthFactor),
                       status)) {
    return true;
  }
  storeSingle(design.coreWidth,
              squareRoot(extended(design.coreSection), status) * extended(kWidthFactor), status);
  return true;
}

// The primary turns depend on the core section alone.
bool evaluatePrimaryTurns(DesignValues& design, RunStatus& status) {
  // The section is a whole number, as its step rounds it down: a quotient
  // of whole numbers a / b that is not whole lies at least 1 / b from a
  // whole number, 1 / a of its size, far beyond the double's error, and a
  // whole quotient is exact. So the double's rounded down is the exact one.
  const double section = wide(design.coreSection);
  if (section >= 1 && section < kLargestFloored && wholeBelow(section) == section) {
    storeSingleOfDouble(design.primaryTurns, wholeBelow(wide(kTurnsConstant) / section), status);
    return true;
  }
  storeSingle(design.primaryTurns,
              floorToInt(divide(kTurnsConstant, extended(design.coreSection), status)), status);
  return true;
}

// Every whole section from 9999 V times 9999 A down, and the width and the
// primary turns each gives, as their steps store them: a square root and a
// division off the chain's longest paths.
constexpr std::size_t kTabledSections = 12311;

struct SectionFigures {
  std::array<float, kTabledSections> widths;
  std::array<float, kTabledSections> turns;  // none for 0, which raises an error
};

const SectionFigures& sectionFigures() {
  static const SectionFigures figures = [] {
    SectionFigures table{};
    for (std::size_t section = 0; section < kTabledSections; ++section) {
      DesignValues design;
      design.coreSection = static_cast<float>(section);
      RunStatus status;
      evaluateCoreWidth(design, status);
      if (section > 0) evaluatePrimaryTurns(design, status);
      table.widths[section] = design.coreWidth;
      table.turns[section] = design.primaryTurns;
    }
    return table;
  }();
  return figures;
}

// The row of the section's figures, or kTabledSections where it has none.
std::size_t tabledSection(float section) {
  if (!(section >= 0 && section < static_cast<float>(kTabledSections))) return kTabledSections;
  const auto whole = static_cast<std::size_t>(section);
  return static_cast<float>(whole) == section ? whole : kTabledSections;
}

bool computeCoreWidth(DesignValues& design, RunStatus& status) {
  const std::size_t row = tabledSection(design.coreSection);
  if (row == kTabledSections) return evaluateCoreWidth(design, status);
  design.coreWidth = sectionFigures().widths[row];  // stored by storeSingle when tabled
  return true;
}

bool computePrimaryTurns(DesignValues& design, RunStatus& status) {
  const std::size_t row = tabledSection(design.coreSection);
  if (row == 0 || row == kTabledSections) return evaluatePrimaryTurns(design, status);
  design.primaryTurns = sectionFigures().turns[row];  // stored by storeSingle when tabled
  return true;
}

bool computeTurnsPerVolt(DesignValues& design, RunStatus& status) {
  if (design.primaryVoltage != 0 &&
      storedFromDouble(design.turnsPerVolt, wide(design.primaryTurns) / wide(design.primaryVoltage),
                       status)) {
    return true;
  }
  storeSingle(design.turnsPerVolt,
              divide(extended(design.primaryTurns), extended(design.primaryVoltage), status),
              status);
  return true;
}

bool computeSecondaryTurns(DesignValues& design, RunStatus& status) {
  // Exact in double, as the power.
  storeSingleOfDouble(design.secondaryTurns,
                      wide(design.turnsPerVolt) * wide(design.secondaryVoltage), status);
  return true;
}

bool computeSecondaryWireSection(DesignValues& design, RunStatus& status) {
  // Exact in double: a division by a power of two.
  storeSingleOfDouble(design.secondaryWireSection,
                      wide(design.secondaryCurrent) / wide(kCurrentDensity), status);
  return true;
}

bool computePrimaryCurrent(DesignValues& design, RunStatus& status) {
  if (design.primaryVoltage != 0 &&
      storedFromDouble(design.primaryCurrent,
                       wide(design.primaryPower) / wide(design.primaryVoltage), status)) {
    return true;
  }
  storeSingle(design.primaryCurrent,
              divide(extended(design.primaryPower), extended(design.primaryVoltage), status),
              status);
  return true;
}

bool computePrimaryWireSection(DesignValues& design, RunStatus& status) {
  // Exact in double, as the secondary's.
  storeSingleOfDouble(design.primaryWireSection,
                      wide(design.primaryCurrent) / wide(kCurrentDensity), status);
  return true;
}

bool computeSecondaryWireDiameter(DesignValues& design, RunStatus& status) {
  if (design.secondaryWireSection >= 0 &&
      storedFromDouble(design.secondaryWireDiameter,
                       std::sqrt(wide(design.secondaryWireSection) / wide(kWireFillFactor)),
                       status)) {
    return true;
  }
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
