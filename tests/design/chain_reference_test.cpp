// SPDX-License-Identifier: MIT
// The design chain against its formulas evaluated as written: every step in
// Extended from the stored singles, rounded once when stored. The chain
// takes quicker roads where they store the same singles; these checks hold
// it to the written evaluation over every whole key a step meets from the
// entry fields' values (0 to 9999) and over designs from random values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>

#include "design/design_values.hpp"
#include "runtime/number.hpp"
#include "runtime/run_error.hpp"

namespace dalmoret {
namespace {

Extended extended(float value) { return Extended{value}; }

// The efficiency bands as the chain's table has them: below 49.9 VA, 50 to
// 74.8, 75 to 498, from 500.
const float* efficiencyOf(float power) {
  static const float kEfficiencies[] = {75, 85, 90, 95};
  if (power < 49.9f) return &kEfficiencies[0];
  if (power >= 50 && power <= 74.8f) return &kEfficiencies[1];
  if (power >= 75 && power <= 498) return &kEfficiencies[2];
  if (power >= 500) return &kEfficiencies[3];
  return nullptr;
}

// The fifteen steps as written; the four look-ups that only copy a table's
// value are the chain's own.
bool referenceStep(std::size_t step, DesignValues& d, RunStatus& status) {
  switch (step) {
    case 0:
      storeSingle(d.power, extended(d.secondaryVoltage) * extended(d.secondaryCurrent), status);
      return true;
    case 1: {
      const float* efficiency = efficiencyOf(d.power);
      if (efficiency == nullptr) return false;
      storeSingle(d.primaryPower, floorToInt(extended(d.power) * 100 / extended(*efficiency)),
                  status);
      return true;
    }
    case 2:
      storeSingle(d.coreSection,
                  floorToInt(squareRoot(extended(d.primaryPower), status) * extended(1.2f)),
                  status);
      return true;
    case 3:
      storeSingle(d.coreWidth, squareRoot(extended(d.coreSection), status) * extended(10), status);
      return true;
    case 4:
      return selectLamination(d, status);
    case 5:
      return selectCoreWeight(d, status);
    case 6:
      return selectBobbin(d, status);
    case 7:
      storeSingle(d.primaryTurns, floorToInt(divide(11000, extended(d.coreSection), status)),
                  status);
      return true;
    case 8:
      storeSingle(d.turnsPerVolt,
                  divide(extended(d.primaryTurns), extended(d.primaryVoltage), status), status);
      return true;
    case 9:
      storeSingle(d.secondaryTurns, extended(d.turnsPerVolt) * extended(d.secondaryVoltage),
                  status);
      return true;
    case 10:
      storeSingle(d.secondaryWireSection, extended(d.secondaryCurrent) / extended(4), status);
      return true;
    case 11:
      storeSingle(d.primaryCurrent,
                  divide(extended(d.primaryPower), extended(d.primaryVoltage), status), status);
      return true;
    case 12:
      storeSingle(d.primaryWireSection, extended(d.primaryCurrent) / extended(4), status);
      return true;
    case 13:
      storeSingle(d.secondaryWireDiameter,
                  squareRoot(extended(d.secondaryWireSection) / extended(0.78f), status), status);
      return true;
    default:
      return selectPrimaryWire(d, status);
  }
}

ChainOutcome referenceChain(DesignValues& design) {
  ChainOutcome outcome;
  RunStatus status;
  for (std::size_t step = 0; step < kDesignSteps.size(); ++step) {
    const bool found = referenceStep(step, design, status);
    if (status.failed()) {
      outcome.error = status.error;
      return outcome;
    }
    if (!found) outcome.tableGaps |= std::uint32_t{1} << step;
    outcome.completedSteps = step + 1;
  }
  return outcome;
}

bool sameBits(const DesignValues& first, const DesignValues& second) {
  return std::memcmp(&first, &second, sizeof first) == 0;
}

// One step from a record whose fields are `design`'s: the chain's and the
// written evaluation store the same bits and the same error.
bool stepAgrees(std::size_t step, const DesignValues& design) {
  DesignValues chain = design;
  DesignValues reference = design;
  RunStatus chainStatus;
  RunStatus referenceStatus;
  const bool chainFound = kDesignSteps[step].run(chain, chainStatus);
  const bool referenceFound = referenceStep(step, reference, referenceStatus);
  return chainFound == referenceFound && chainStatus.error == referenceStatus.error &&
         sameBits(chain, reference);
}

// Every whole single from 0 up to `largest`, as a step's key takes them.
template <typename Check>
void forEveryWholeSingle(float largest, Check check) {
  for (float value = 0; value <= largest;) {
    check(value);
    // The next whole single: 1 on, or the next single where they are further apart.
    const float next = value + 1;
    value = next > value ? next : std::nextafter(value, largest + largest);
  }
}

TEST(DesignChain, StoresWhatTheWrittenEvaluationStoresForEveryWholeKey) {
  // 9999 V times 9999 A, stored, and the primary power and core section it gives.
  constexpr float kLargestPower = 99980000;
  constexpr float kLargestPrimaryPower = 105242104;
  constexpr float kLargestSection = 12310;
  std::size_t disagreements = 0;
  forEveryWholeSingle(kLargestPower, [&](float power) {
    DesignValues design;
    design.power = power;
    if (!stepAgrees(1, design)) ++disagreements;
  });
  forEveryWholeSingle(kLargestPrimaryPower, [&](float primaryPower) {
    DesignValues design;
    design.primaryPower = primaryPower;
    if (!stepAgrees(2, design)) ++disagreements;
  });
  // A little past the largest section, and the voltages the turns meet.
  forEveryWholeSingle(4 * kLargestSection, [&](float section) {
    DesignValues design;
    design.coreSection = section;
    if (!stepAgrees(3, design) || !stepAgrees(7, design)) ++disagreements;
  });
  forEveryWholeSingle(11000, [&](float turns) {
    for (const float voltage : {0.0f, 1.0f, 3.0f, 12.0f, 110.0f, 127.0f, 220.0f, 230.0f, 9999.0f}) {
      DesignValues design;
      design.primaryTurns = turns;
      design.primaryVoltage = voltage;
      if (!stepAgrees(8, design)) ++disagreements;
    }
  });
  forEveryWholeSingle(9999, [&](float current) {
    DesignValues design;
    design.secondaryCurrent = current;
    design.secondaryWireSection = current / 4;
    if (!stepAgrees(10, design) || !stepAgrees(13, design)) ++disagreements;
  });
  EXPECT_EQ(0U, disagreements);
}

// A value as the entry fields give them: whole, with a few decimals, any
// single in the range, or tiny.
float randomValue(std::mt19937& random) {
  std::uniform_int_distribution<int> kind(0, 5);
  switch (kind(random)) {
    case 0:
      return static_cast<float>(std::uniform_int_distribution<int>(0, 9999)(random));
    case 1:
      return static_cast<float>(std::uniform_int_distribution<int>(1, 400)(random));
    case 2: {
      const int places = std::uniform_int_distribution<int>(1, 4)(random);
      const int scale = places == 1 ? 10 : places == 2 ? 100 : places == 3 ? 1000 : 10000;
      const int digits = std::uniform_int_distribution<int>(0, 9999 * scale + scale - 1)(random);
      return storeSingle(static_cast<Extended>(digits) / scale);
    }
    case 3:
      return std::uniform_real_distribution<float>(0, 9999)(random);
    case 4:
      return std::uniform_real_distribution<float>(0, 2)(random);
    default:
      return std::ldexp(std::uniform_real_distribution<float>(1, 2)(random),
                        std::uniform_int_distribution<int>(-149, 0)(random));
  }
}

TEST(DesignChain, StoresWhatTheWrittenEvaluationStoresForRandomDesigns) {
  std::mt19937 random(2027);
  std::size_t disagreements = 0;
  for (int count = 0; count < 2000000; ++count) {
    DesignValues typed;
    typed.primaryVoltage = randomValue(random);
    typed.secondaryVoltage = randomValue(random);
    typed.secondaryCurrent = randomValue(random);
    DesignValues chain = typed;
    DesignValues reference = typed;
    const ChainOutcome chainOutcome = runDesignChain(chain);
    const ChainOutcome referenceOutcome = referenceChain(reference);
    const bool agrees = chainOutcome.error == referenceOutcome.error &&
                        chainOutcome.completedSteps == referenceOutcome.completedSteps &&
                        chainOutcome.tableGaps == referenceOutcome.tableGaps &&
                        sameBits(chain, reference);
    if (!agrees && ++disagreements <= 5) {
      ADD_FAILURE() << "differs for " << typed.primaryVoltage << " " << typed.secondaryVoltage
                    << " " << typed.secondaryCurrent;
    }
  }
  EXPECT_EQ(0U, disagreements);
}

}  // namespace
}  // namespace dalmoret
