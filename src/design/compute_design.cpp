// SPDX-License-Identifier: MIT
// The design chain: fifteen steps from the three typed values to the design.
//
// Each step is one assignment, evaluated in Extended from the stored singles
// and rounded once, when storeSingle stores it. A step that raises stores
// nothing, and the steps after it do not run.

#include "design/design_values.hpp"
#include "runtime/number.hpp"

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
bool computePower(DesignValues& design) {
  design.power = storeSingle(extended(design.secondaryVoltage) * extended(design.secondaryCurrent));
  return true;
}

bool computeCoreSection(DesignValues& design) {
  design.coreSection =
      storeSingle(floorToInt(squareRoot(extended(design.primaryPower)) * extended(kSectionFactor)));
  return true;
}

bool computeCoreWidth(DesignValues& design) {
  design.coreWidth = storeSingle(squareRoot(extended(design.coreSection)) * extended(kWidthFactor));
  return true;
}

// The primary turns depend on the core section alone.
bool computePrimaryTurns(DesignValues& design) {
  design.primaryTurns =
      storeSingle(floorToInt(divide(kTurnsConstant, extended(design.coreSection))));
  return true;
}

bool computeTurnsPerVolt(DesignValues& design) {
  design.turnsPerVolt =
      storeSingle(divide(extended(design.primaryTurns), extended(design.primaryVoltage)));
  return true;
}

bool computeSecondaryTurns(DesignValues& design) {
  design.secondaryTurns =
      storeSingle(extended(design.turnsPerVolt) * extended(design.secondaryVoltage));
  return true;
}

bool computeSecondaryWireSection(DesignValues& design) {
  design.secondaryWireSection =
      storeSingle(extended(design.secondaryCurrent) / extended(kCurrentDensity));
  return true;
}

bool computePrimaryCurrent(DesignValues& design) {
  design.primaryCurrent =
      storeSingle(divide(extended(design.primaryPower), extended(design.primaryVoltage)));
  return true;
}

bool computePrimaryWireSection(DesignValues& design) {
  design.primaryWireSection =
      storeSingle(extended(design.primaryCurrent) / extended(kCurrentDensity));
  return true;
}

bool computeSecondaryWireDiameter(DesignValues& design) {
  design.secondaryWireDiameter =
      storeSingle(squareRoot(extended(design.secondaryWireSection) / extended(kWireFillFactor)));
  return true;
}

using V = DesignValues;

}  // namespace

const std::array<DesignStep, 15> kDesignSteps = {{
    {&V::power, nullptr, computePower},
    {&V::primaryPower, &V::power, selectPrimaryPower},
    {&V::coreSection, nullptr, computeCoreSection},
    {&V::coreWidth, nullptr, computeCoreWidth},
    {&V::laminationNumber, &V::coreWidth, selectLamination},
    // Reads laminationNumber as the lamination look-up left it.
    {&V::coreWeight, &V::laminationNumber, selectCoreWeight},
    {&V::bobbinNumber, &V::coreWidth, selectBobbin},
    {&V::primaryTurns, nullptr, computePrimaryTurns},
    {&V::turnsPerVolt, nullptr, computeTurnsPerVolt},
    {&V::secondaryTurns, nullptr, computeSecondaryTurns},
    {&V::secondaryWireSection, nullptr, computeSecondaryWireSection},
    {&V::primaryCurrent, nullptr, computePrimaryCurrent},
    {&V::primaryWireSection, nullptr, computePrimaryWireSection},
    {&V::secondaryWireDiameter, nullptr, computeSecondaryWireDiameter},
    {&V::primaryWireDiameter, &V::primaryWireSection, selectPrimaryWire},
}};

void computeDesign(DesignValues& design) {
  for (const DesignStep& step : kDesignSteps) {
    step.run(design);
  }
}

}  // namespace dalmoret
