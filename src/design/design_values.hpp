// SPDX-License-Identifier: MIT
#pragma once

// The record of one calculation: the three typed values and everything the
// design chain derives from them, all single precision, in this fixed order.

#include <array>
#include <cstddef>
#include <cstdint>

#include "runtime/run_error.hpp"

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

// Where one run of the chain ended.
struct ChainOutcome {
  int error = 0;  // the run-time error that stopped the chain, 0 when none
  // Steps of kDesignSteps that completed; when error is not 0, the step at
  // this index raised it.
  std::size_t completedSteps = 0;
  std::uint32_t tableGaps = 0;  // bit i: step i is a look-up that found no row
};

// computeDesign reporting where it ended instead of raising the error: the
// record is left exactly as computeDesign leaves it.
ChainOutcome runDesignChain(DesignValues& design);

// One step of the chain. It writes `field`; for the five look-ups `key` is
// the field whose value picks the row (nullptr for a formula). `run` returns
// false when a look-up found no row and left its field as it was; a run-time
// error it records in `status`, and then it has stored nothing.
struct DesignStep {
  float DesignValues::*field;
  float DesignValues::*key;
  bool (*run)(DesignValues& design, RunStatus& status);
};

// The steps of computeDesign in their order, for callers that need to know
// where a chain stopped or which look-ups found no row.
extern const std::array<DesignStep, 15> kDesignSteps;

// The five look-ups: first matching row wins; no matching row leaves the
// written field unchanged and returns false. Only the efficiency look-up
// computes, and so can record an error; the others take the status to run as
// steps alike.
bool selectPrimaryPower(DesignValues& design, RunStatus& status);
bool selectLamination(DesignValues& design, RunStatus& status);
bool selectCoreWeight(DesignValues& design, RunStatus& status);
bool selectBobbin(DesignValues& design, RunStatus& status);
bool selectPrimaryWire(DesignValues& design, RunStatus& status);

}  // namespace dalmoret
