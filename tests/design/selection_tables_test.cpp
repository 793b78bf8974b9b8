// SPDX-License-Identifier: MIT
// The five look-ups at their band edges and in their gaps. A look-up that
// finds no row must leave its field as it was, so every case starts the
// written field at a marker value that no row gives.

#include "design/selection_tables.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <string>
#include <vector>

#include "design/design_values.hpp"
#include "runtime/run_error.hpp"

namespace dalmoret {
namespace {

// Runs each look-up over a table of inputs and compares the result with EXPECT_EQ, so a float must
// match to the last bit. A case builds a fresh DesignValues, fills the field the look-up reads,
// sets the field it writes to the marker, calls the look-up and compares. No state passes from one
// case to the next, so rows can be added or reordered freely. Inputs built with std::nextafter are
// the floats directly beside a bound and show whether the bound itself belongs to the band.
constexpr float kUntouched = -1;  // no row gives a negative result
// The same value under a second name for the expected columns: a case that expects kNone passes
// when the field still holds the marker it started with.
constexpr float kNone = kUntouched;

TEST(SelectPrimaryPower, EfficiencyBandEdges) {
  struct Case {
    float power;
    float primaryPower;
  };
  // 499 VA lies between the bands ending at 498 and beginning at 500; a larger
  // power can give a smaller primary power.
  const Case cases[] = {{0, 0},   {24, 32},   {49, 65},     {50, 58},   {74, 87},
                        {75, 83}, {498, 553}, {499, kNone}, {500, 526}, {99980000, 105242104}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::setprecision(9) << "power " << c.power);
    DesignValues design;
    design.power = c.power;
    design.primaryPower = kUntouched;
    RunStatus status;
    selectPrimaryPower(design, status);
    EXPECT_EQ(c.primaryPower, design.primaryPower);
    EXPECT_FALSE(status.failed());
  }
}

TEST(SelectPrimaryPower, BoundsAreTheSinglesOfTheirDecimals) {
  // Powers between whole numbers never come from the chain; they show the
  // bounds 49.9 and 74.8 are compared as singles.
  struct Case {
    float power;
    bool matches;
  };
  const Case cases[] = {
      {std::nextafter(49.9f, 0.0f), true},      {49.9f, false},
      {std::nextafter(50.0f, 0.0f), false},     {74.8f, true},
      {std::nextafter(74.8f, 100.0f), false},   {std::nextafter(75.0f, 0.0f), false},
      {std::nextafter(498.0f, 1000.0f), false}, {std::nextafter(500.0f, 0.0f), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::setprecision(9) << "power " << c.power);
    DesignValues design;
    design.power = c.power;
    design.primaryPower = kUntouched;
    RunStatus status;
    selectPrimaryPower(design, status);
    EXPECT_EQ(c.matches, design.primaryPower != kUntouched);
  }
}

// The square root times ten, so section 4 gives 20 and section 2 gives about 14.14. The work is
// done in long double and rounded to a single once, at the end; rounding earlier could move a
// width across a band edge.
float widthOfSection(int coreSection) {
  return static_cast<float>(std::sqrt(static_cast<long double>(coreSection)) * 10);
}

struct WidthCase {
  float coreWidth;
  float laminationNumber;
  float bobbinNumber;
};

void expectWidthCase(const WidthCase& c) {
  DesignValues design;
  design.coreWidth = c.coreWidth;
  design.laminationNumber = kUntouched;
  design.bobbinNumber = kUntouched;
  RunStatus status;
  selectLamination(design, status);
  selectBobbin(design, status);
  EXPECT_EQ(c.laminationNumber, design.laminationNumber);
  EXPECT_EQ(c.bobbinNumber, design.bobbinNumber);
}

TEST(SelectLaminationAndBobbin, ByCoreSection) {
  struct Case {
    int coreSection;
    float laminationNumber;
    float bobbinNumber;
  };
  // Neighbouring whole sections bracket the band edges. Section 10 (width 31.62) falls in a
  // lamination gap and 11 (33.17) gives 100; section 25 (width 50) still has bobbin 600 and 26
  // (50.99) has none.
  const Case cases[] = {
      {0, 37, 63},           {1, 37, 25},        {2, 25, 62},       {3, 62, 75},
      {4, 75, 77},           {5, 77, 111},       {6, kNone, 111},   {7, 111, 112},
      {8, 112, kNone},       {9, 112, 125},      {10, kNone, 125},  {11, 100, 60},
      {13, 100, 60},         {14, kNone, 60},    {15, 155, 60},     {16, 60, 600},
      {17, kNone, 600},      {18, 42, 600},      {19, 42, 600},     {20, kNone, 600},
      {21, 150, 600},        {24, 150, 600},     {25, 600, 600},    {26, 600, kNone},
      {39, 600, kNone},      {40, kNone, kNone}, {41, 700, kNone},  {62, 700, kNone},
      {63, kNone, kNone},    {64, 850, kNone},   {102, 850, kNone}, {103, kNone, kNone},
      {12310, kNone, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::setprecision(9) << "core section " << c.coreSection);
    expectWidthCase({widthOfSection(c.coreSection), c.laminationNumber, c.bobbinNumber});
  }
}

TEST(SelectLaminationAndBobbin, WidthsNoWholeSectionGives) {
  // At 32 and 102 the lamination matches that one width only: the float on either side finds no
  // row. The bobbin band that gives 125 ends at 32 but also holds the float below it, so the two
  // tables need separate expectations.
  const WidthCase cases[] = {
      {6.5f, 37, 63},  // rows 1 and 2 of the bobbins both hold 6.5; the first wins
      {std::nextafter(6.5f, 7.0f), 37, 37},
      {9, 37, 37},
      {9.5f, 37, kNone},
      {12.4f, 37, 25},
      {std::nextafter(12.4f, 13.0f), 37, kNone},
      {std::nextafter(12.5f, 0.0f), 37, kNone},
      {12.5f, 25, 62},
      {15.5f, kNone, kNone},
      {std::nextafter(32.0f, 0.0f), kNone, 125},
      {32, 125, 125},
      {std::nextafter(32.0f, 33.0f), kNone, kNone},
      {50, 600, 600},
      {std::nextafter(50.0f, 51.0f), 600, kNone},
      {std::nextafter(102.0f, 0.0f), kNone, kNone},
      {102, 102, kNone},
      {std::nextafter(102.0f, 103.0f), kNone, kNone},
  };
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::setprecision(9) << "width " << c.coreWidth);
    expectWidthCase(c);
  }
}

// The look-up by a key's whole part finds the row a search from the top
// finds: at every bound and the singles beside it, on a fine grid past the
// tables' ends, and for keys no row holds (NaN among them).
template <typename Table, std::size_t Cells>
void expectSameRowsAsFromTheTop(const Table& table, const std::array<std::uint8_t, Cells>& starts) {
  auto fromTheTop = [&](float key) -> const selection::BandRow* {
    for (const selection::BandRow& row : table) {
      if (selection::rowHolds(row, key)) return &row;
    }
    return nullptr;
  };
  constexpr float kEnd = std::numeric_limits<float>::infinity();
  std::vector<float> keys = {std::numeric_limits<float>::quiet_NaN(), -kEnd, kEnd};
  for (int step = -128; step <= 1100 * 64; ++step) keys.push_back(static_cast<float>(step) / 64);
  for (const selection::BandRow& row : table) {
    for (const float bound : {row.lower, row.upper}) {
      for (const float key : {std::nextafter(bound, -kEnd), bound, std::nextafter(bound, kEnd)}) {
        keys.push_back(key);
      }
    }
  }
  for (const float key : keys) {
    EXPECT_EQ(fromTheTop(key), selection::findRowByWholePart(table, starts, key)) << key;
  }
}

TEST(SelectionTables, LookUpByWholePartFindsTheRowASearchFromTheTopFinds) {
  expectSameRowsAsFromTheTop(selection::kLaminationBands, selection::kLaminationStarts);
  expectSameRowsAsFromTheTop(selection::kBobbinBands, selection::kBobbinStarts);
  expectSameRowsAsFromTheTop(selection::kWeightRows, selection::kWeightStarts);
}

TEST(SelectCoreWeight, EveryLaminationNumberAndNoOther) {
  struct Case {
    float laminationNumber;
    float coreWeight;
  };
  const Case cases[] = {
      {37, 0.03999999910593033f},
      {25, 0.10000000149011612f},
      {62, 0.23000000417232513f},
      {75, 0.30000001192092896f},
      {77, 0.5f},
      {111, 0.699999988079071f},
      {112, 1},
      {125, 1.340000033378601f},
      {100, 1.649999976158142f},
      {155, 2.359999895095825f},
      {60, 2.6500000953674316f},
      {42, 5.099999904632568f},
      {150, 5.300000190734863f},
      {600, 5.699999809265137f},
      {700, 16.5f},
      {850, 34.5f},
      {102, 44},
      {0, kNone},
      {63, kNone},
      {37.5f, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::setprecision(9) << "lamination " << c.laminationNumber);
    DesignValues design;
    design.laminationNumber = c.laminationNumber;
    design.coreWeight = kUntouched;
    RunStatus status;
    selectCoreWeight(design, status);
    EXPECT_EQ(c.coreWeight, design.coreWeight);
  }
}

// A row of the wire catalogue: the sections from `lower` to `upper` (below
// `upper` when `upperOpen`) take `diameter`.
struct WireBand {
  float lower;
  float upper;
  bool upperOpen;
  float diameter;
};

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// As the catalogue prints them: the gap after 0.0116 (not 0.0176) and the
// last bound 7853 (not 0.7853) included.
constexpr WireBand kWireCatalogue[] = {
    {-kInfinity, 0.00785f, true, 0.1f}, {0.00785f, 0.0116f, false, 0.15f},
    {0.0177f, 0.0253f, false, 0.18f},   {0.0254f, 0.0313f, false, 0.2f},
    {0.0314f, 0.049f, false, 0.25f},    {0.0491f, 0.0706f, false, 0.3f},
    {0.0707f, 0.0961f, false, 0.35f},   {0.0962f, 0.1256f, false, 0.4f},
    {0.1257f, 0.158f, false, 0.45f},    {0.159f, 0.1962f, false, 0.5f},
    {0.1963f, 0.2375f, false, 0.55f},   {0.2376f, 0.2826f, false, 0.6f},
    {0.2827f, 0.3327f, false, 0.65f},   {0.3328f, 0.3847f, false, 0.7f},
    {0.3848f, 0.5026f, false, 0.8f},    {0.5027f, 0.6361f, false, 0.9f},
    {0.6362f, 7853, false, 1},
};

// The diameter the catalogue gives `section`: its first row that holds it.
float catalogueDiameter(float section) {
  for (const WireBand& band : kWireCatalogue) {
    const bool belowUpper = band.upperOpen ? section < band.upper : section <= band.upper;
    if (band.lower <= section && belowUpper) return band.diameter;
  }
  return kNone;
}

float primaryWireDiameterOf(float section) {
  DesignValues design;
  design.primaryWireSection = section;
  design.primaryWireDiameter = kUntouched;
  RunStatus status;
  selectPrimaryWire(design, status);
  EXPECT_FALSE(status.failed());
  return design.primaryWireDiameter;
}

// Each end of each row, and the single just outside it: the next row where
// two rows meet, nothing in a gap.
TEST(SelectPrimaryWire, EveryRowAtItsEndsAndJustOutside) {
  for (const WireBand& band : kWireCatalogue) {
    for (const float end : {band.lower, band.upper}) {
      if (std::isinf(end)) continue;
      for (const float section :
           {std::nextafter(end, -kInfinity), end, std::nextafter(end, kInfinity)}) {
        SCOPED_TRACE(testing::Message() << std::setprecision(9) << "section " << section);
        EXPECT_EQ(catalogueDiameter(section), primaryWireDiameterOf(section));
      }
    }
  }
}

TEST(SelectPrimaryWire, SectionsInsideRowsAndGaps) {
  struct Case {
    float section;
    float diameter;
  };
  const Case cases[] = {
      {0, 0.1f},
      {0.004545454401522875f, 0.1f},  // sections the design chain gives
      {0.3022727370262146f, 0.65f},
      {0.6886363625526428f, 1},
      {0.013636363670229912f, kNone},  // inside the gap after 0.0116
      {0.02534562163054943f, kNone},   // a step of 0.0001 between rows
      {0.1585f, kNone},                // the one step of 0.001 between rows
      {0.04899999871850014f, 0.25f},   // the single of the bound 0.049
      {2631.5f, 1},
      {119593.296875f, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::setprecision(9) << "section " << c.section);
    EXPECT_EQ(c.diameter, primaryWireDiameterOf(c.section));
  }
}

}  // namespace
}  // namespace dalmoret
