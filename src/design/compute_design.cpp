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

}  // namespace

void computeDesign(DesignValues& design) {
  design.power = storeSingle(extended(design.secondaryVoltage) * extended(design.secondaryCurrent));
  selectPrimaryPower(design);
  design.coreSection =
      storeSingle(floorToInt(squareRoot(extended(design.primaryPower)) * extended(kSectionFactor)));
  design.coreWidth = storeSingle(squareRoot(extended(design.coreSection)) * extended(kWidthFactor));
  selectLamination(design);
  selectCoreWeight(design);  // reads laminationNumber as selectLamination left it
  selectBobbin(design);
  // The primary turns depend on the core section alone.
  design.primaryTurns =
      storeSingle(floorToInt(divide(kTurnsConstant, extended(design.coreSection))));
  design.turnsPerVolt =
      storeSingle(divide(extended(design.primaryTurns), extended(design.primaryVoltage)));
  design.secondaryTurns =
      storeSingle(extended(design.turnsPerVolt) * extended(design.secondaryVoltage));
  design.secondaryWireSection =
      storeSingle(extended(design.secondaryCurrent) / extended(kCurrentDensity));
  design.primaryCurrent =
      storeSingle(divide(extended(design.primaryPower), extended(design.primaryVoltage)));
  design.primaryWireSection =
      storeSingle(extended(design.primaryCurrent) / extended(kCurrentDensity));
  design.secondaryWireDiameter =
      storeSingle(squareRoot(extended(design.secondaryWireSection) / extended(kWireFillFactor)));
  selectPrimaryWire(design);
}

}  // namespace dalmoret
