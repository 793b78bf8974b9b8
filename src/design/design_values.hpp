// SPDX-License-Identifier: MIT
#pragma once

// The record of one calculation: the three typed values and everything the
// design chain derives from them, all single precision, in this fixed order.

#include <array>

namespace dalmoret {

struct DesignValues {
  float primaryVoltage = 0;    // V, typed
  float secondaryVoltage = 0;  // V, typed
  float secondaryCurrent = 0;  // A, typed
  float power = 0;             // VA
  float primaryPower = 0;      // VA, whole number
  float coreSection = 0;       // cm², whole number
  float coreWidth = 0;         // mm
  float laminationNumber = 0;
  float coreWeight = 0;  // kg
  float bobbinNumber = 0;
  float primaryTurns = 0;  // whole number
  float turnsPerVolt = 0;
  float secondaryTurns = 0;
  float secondaryWireSection = 0;   // mm²
  float primaryCurrent = 0;         // A
  float primaryWireSection = 0;     // mm²
  float secondaryWireDiameter = 0;  // mm, by formula
  float primaryWireDiameter = 0;    // mm, from a table
};

// The eighteen fields by name, in the record's order, for reports and tests.
struct DesignField {
  const char* name;
  float DesignValues::*field;
};

inline constexpr DesignField kDesignFields[] = {
    {"primaryVoltage", &DesignValues::primaryVoltage},
    {"secondaryVoltage", &DesignValues::secondaryVoltage},
    {"secondaryCurrent", &DesignValues::secondaryCurrent},
    {"power", &DesignValues::power},
    {"primaryPower", &DesignValues::primaryPower},
    {"coreSection", &DesignValues::coreSection},
    {"coreWidth", &DesignValues::coreWidth},
    {"laminationNumber", &DesignValues::laminationNumber},
    {"coreWeight", &DesignValues::coreWeight},
    {"bobbinNumber", &DesignValues::bobbinNumber},
    {"primaryTurns", &DesignValues::primaryTurns},
    {"turnsPerVolt", &DesignValues::turnsPerVolt},
    {"secondaryTurns", &DesignValues::secondaryTurns},
    {"secondaryWireSection", &DesignValues::secondaryWireSection},
    {"primaryCurrent", &DesignValues::primaryCurrent},
    {"primaryWireSection", &DesignValues::primaryWireSection},
    {"secondaryWireDiameter", &DesignValues::secondaryWireDiameter},
    {"primaryWireDiameter", &DesignValues::primaryWireDiameter},
};

// Fills fields 4 to 18 from the three typed values in fifteen steps. A step
// that raises a run-time error (11 or 6 for a zero divisor) leaves the fields
// of the later steps as they were.
void computeDesign(DesignValues& design);

// One step of the chain. It writes `field`; for the five look-ups `key` is
// the field whose value picks the row (nullptr for a formula). `run` returns
// false when a look-up found no row and left its field as it was.
struct DesignStep {
  float DesignValues::*field;
  float DesignValues::*key;
  bool (*run)(DesignValues& design);
};

// The steps of computeDesign in their order, for callers that need to know
// where a chain stopped or which look-ups found no row.
extern const std::array<DesignStep, 15> kDesignSteps;

// The five look-ups: first matching row wins; no matching row leaves the
// written field unchanged and returns false.
bool selectPrimaryPower(DesignValues& design);
bool selectLamination(DesignValues& design);
bool selectCoreWeight(DesignValues& design);
bool selectBobbin(DesignValues& design);
bool selectPrimaryWire(DesignValues& design);

}  // namespace dalmoret
