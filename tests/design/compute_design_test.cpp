// SPDX-License-Identifier: MIT
// The design chain, checked field by field against hand-worked designs. Every
// expected value is the exact single the chain must store.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "design/design_values.hpp"
#include "runtime/run_error.hpp"

namespace dalmoret {
namespace {

void expectSameRecord(const DesignValues& expected, const DesignValues& actual) {
  for (const DesignField& field : kDesignFields) {
    EXPECT_EQ(expected.*field.field, actual.*field.field) << field.name;
  }
}

// Runs the chain on `design`; the run-time error it raised, if any.
std::optional<int> runChain(DesignValues& design) {
  try {
    computeDesign(design);
  } catch (const RunError& error) {
    return error.number;
  }
  return std::nullopt;
}

DesignValues typed(float primaryVoltage, float secondaryVoltage, float secondaryCurrent) {
  DesignValues design;
  design.primaryVoltage = primaryVoltage;
  design.secondaryVoltage = secondaryVoltage;
  design.secondaryCurrent = secondaryCurrent;
  return design;
}

struct ChainCase {
  const char* label;
  DesignValues expected;  // the whole record after the chain, from a fresh record
  std::optional<int> error;
  const char* stoppedAt = nullptr;  // the field of the step that failed
};

// Fields a look-up found no row for stay 0 on a fresh record; a failed chain
// leaves the fields after the failing step at 0.
const ChainCase kChainCases[] = {
    {"220/12/2",
     {220, 12, 2, 24, 32, 6, 24.494897842407227f, 0, 0, 111, 1833, 8.331818580627441f,
      99.98182678222656f, 0.5f, 0.145454540848732f, 0.036363635212183f, 0.8006407618522644f, 0.25f},
     std::nullopt},
    {"220/12/1",
     {220, 12, 1, 12, 16, 4, 20, 75, 0.3f, 77, 2750, 12.5f, 150, 0.25f, 0.0727272727272727f,
      0.0181818181818182f, 0.566138505935669f, 0.18f},
     std::nullopt},
    {"220/15/3",
     {220, 15, 3, 45, 60, 9, 30, 112, 1, 125, 1222, 5.5545454025268555f, 83.31818389892578f, 0.75f,
      0.27272728085517883f, 0.06818182021379471f, 0.9805806875228882f, 0.3f},
     std::nullopt},
    {"220/24/10",
     {220, 24, 10, 240, 266, 19, 43.5889892578125f, 42, 5.1f, 600, 578, 2.627272844314575f,
      63.05455017089844f, 2.5f, 1.2090909481048584f, 0.3022727370262146f, 1.7902872562408447f,
      0.65f},
     std::nullopt},
    {"220/48/12 (no bobbin row)",
     {220, 48, 12, 576, 606, 29, 53.851646423339844f, 600, 5.7f, 0, 379, 1.7227272987365723f,
      82.69091033935547f, 3, 2.7545454502105713f, 0.6886363625526428f, 1.9611613750457764f, 1},
     std::nullopt},
    {"110/12/2 (same turns as at 220 V)",
     {110, 12, 2, 24, 32, 6, 24.494897842407227f, 0, 0, 111, 1833, 16.663637161254883f,
      199.96365356445312f, 0.5f, 0.290909081697464f, 0.072727270424366f, 0.8006407618522644f,
      0.35f},
     std::nullopt},
    {"220/9999/9999 (power and primary power rounded when stored)",
     {220, 9999, 9999, 99980000, 105242104, 12310, 1109.50439453125f, 0, 0, 0, 0, 0, 0, 2499.75f,
      478373.1875f, 119593.296875f, 56.61102294921875f, 0},
     std::nullopt},
    {"220/499/1: no efficiency band, division by zero at the turns",
     {220, 499, 1, 499, 0, 0, 0, 37, 0.04f, 63, 0, 0, 0, 0, 0, 0, 0, 0},
     11,
     "primaryTurns"},
    {"220/0/5: no power, division by zero at the turns",
     {220, 0, 5, 0, 0, 0, 0, 37, 0.04f, 63, 0, 0, 0, 0, 0, 0, 0, 0},
     11,
     "primaryTurns"},
    {"0/12/2: turns over a zero voltage",
     {0, 12, 2, 24, 32, 6, 24.494897842407227f, 0, 0, 111, 1833, 0, 0, 0, 0, 0, 0, 0},
     11,
     "turnsPerVolt"},
    {"0/9999/9999: zero turns over a zero voltage",
     {0, 9999, 9999, 99980000, 105242104, 12310, 1109.50439453125f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0},
     6,
     "turnsPerVolt"},
};

const char* fieldName(float DesignValues::*field) {
  for (const DesignField& named : kDesignFields) {
    if (named.field == field) return named.name;
  }
  return "";
}

TEST(ComputeDesign, FillsTheRecordOrStopsAtTheFailingStep) {
  for (const ChainCase& chainCase : kChainCases) {
    SCOPED_TRACE(chainCase.label);
    const DesignValues& expected = chainCase.expected;
    DesignValues design =
        typed(expected.primaryVoltage, expected.secondaryVoltage, expected.secondaryCurrent);
    EXPECT_EQ(chainCase.error, runChain(design));
    expectSameRecord(expected, design);

    // Reported instead of raised: the same error, the same record.
    DesignValues reported =
        typed(expected.primaryVoltage, expected.secondaryVoltage, expected.secondaryCurrent);
    const ChainOutcome outcome = runDesignChain(reported);
    EXPECT_EQ(chainCase.error.value_or(0), outcome.error);
    if (chainCase.stoppedAt == nullptr) {
      EXPECT_EQ(kDesignSteps.size(), outcome.completedSteps);
    } else {
      ASSERT_LT(outcome.completedSteps, kDesignSteps.size());
      EXPECT_STREQ(chainCase.stoppedAt, fieldName(kDesignSteps[outcome.completedSteps].field));
    }
    expectSameRecord(expected, reported);
  }
}

TEST(ComputeDesign, SingleValueOfTheSectionFactorShows) {
  // An exact 1.2 would give a core section of 874.
  DesignValues design = typed(220, 5051, 100);
  ASSERT_EQ(std::nullopt, runChain(design));
  EXPECT_EQ(531684, design.primaryPower);
  EXPECT_EQ(875, design.coreSection);
  EXPECT_EQ(12, design.primaryTurns);
}

TEST(ComputeDesign, ChainAfterAFailureStartsFromWhatTheFailureLeft) {
  // The record is not reset between the two: 499 VA finds no efficiency band,
  // so the primary power of the failed pass is used again.
  DesignValues design = typed(0, 12, 2);
  ASSERT_EQ(11, runChain(design));
  design.primaryVoltage = 220;
  design.secondaryVoltage = 499;
  design.secondaryCurrent = 1;
  ASSERT_EQ(std::nullopt, runChain(design));
  EXPECT_EQ(499, design.power);
  EXPECT_EQ(32, design.primaryPower);
  EXPECT_EQ(6, design.coreSection);
  EXPECT_EQ(111, design.bobbinNumber);
  EXPECT_EQ(1833, design.primaryTurns);
  EXPECT_EQ(4157.57763671875f, design.secondaryTurns);
  EXPECT_EQ(0.566138505935669f, design.secondaryWireDiameter);
  EXPECT_EQ(0.25f, design.primaryWireDiameter);
}

TEST(ComputeDesign, UnmatchedLookUpsKeepEarlierValues) {
  // A width between the lamination bands keeps the old lamination number,
  // and the weight is looked up again from it.
  DesignValues design = typed(220, 12, 2);
  design.laminationNumber = 850;
  design.coreWeight = 7;
  design.primaryWireDiameter = 7;
  ASSERT_EQ(std::nullopt, runChain(design));
  EXPECT_EQ(850, design.laminationNumber);
  EXPECT_EQ(34.5f, design.coreWeight);
  EXPECT_EQ(0.25f, design.primaryWireDiameter);

  DesignValues gaps = typed(220, 9, 1);  // primary wire section 0.0136 lies in no band
  gaps.primaryWireDiameter = 7;
  ASSERT_EQ(std::nullopt, runChain(gaps));
  EXPECT_EQ(0.013636363670229912f, gaps.primaryWireSection);
  EXPECT_EQ(7, gaps.primaryWireDiameter);
}

// The steps one at a time write fields 4 to 18 in the record's order, and
// each look-up tells whether it found a row.
TEST(DesignSteps, WriteTheDerivedFieldsInOrderAndTellTheLookUpsThatFoundNoRow) {
  ASSERT_EQ(std::size(kDesignFields), kDesignSteps.size() + 3);
  for (std::size_t step = 0; step < kDesignSteps.size(); ++step) {
    EXPECT_EQ(kDesignFields[step + 3].field, kDesignSteps[step].field)
        << kDesignFields[step + 3].name;
  }
  struct Case {
    DesignValues typed;
    std::vector<std::string> unmatched;  // the fields of the look-ups that found no row
  };
  const Case cases[] = {
      {typed(220, 12, 1), {}},
      {typed(220, 12, 2), {"laminationNumber", "coreWeight"}},
      {typed(220, 48, 12), {"bobbinNumber"}},
      {typed(220, 9, 1), {"primaryWireDiameter"}},
      {typed(220, 9999, 9999),
       {"laminationNumber", "coreWeight", "bobbinNumber", "primaryWireDiameter"}},
  };
  for (const Case& c : cases) {
    DesignValues design = c.typed;
    RunStatus status;
    std::vector<std::string> unmatched;
    std::uint32_t gaps = 0;
    for (std::size_t step = 0; step < kDesignSteps.size(); ++step) {
      if (kDesignSteps[step].run(design, status)) continue;
      EXPECT_NE(nullptr, kDesignSteps[step].key);
      unmatched.emplace_back(fieldName(kDesignSteps[step].field));
      gaps |= std::uint32_t{1} << step;
    }
    EXPECT_FALSE(status.failed());
    EXPECT_EQ(c.unmatched, unmatched) << c.typed.secondaryVoltage << " V";
    DesignValues whole = c.typed;
    EXPECT_EQ(gaps, runDesignChain(whole).tableGaps);
    expectSameRecord(whole, design);
  }
}

}  // namespace
}  // namespace dalmoret
