// SPDX-License-Identifier: MIT
#pragma once

// The five selection tables of the design chain and their look-ups, inline
// for the chain (compute_design.cpp), which runs them millions of times a
// second; the rest of the program calls the select functions of
// design_values.hpp. Only the design layer includes this header.
//
// Every table is a constant list of rows tried in order; the first row whose
// test holds decides. Bounds, values and results are the singles nearest to
// their decimals, and each test compares them with the key's stored single.
// No row is a default: when none holds, the written field keeps its value.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>

#include "design/design_values.hpp"
#include "runtime/number.hpp"

namespace dalmoret::selection {

// A row holds for the keys from `lower` to `upper`, the upper bound itself
// left out when `upperOpen`. The five kinds of test are such bands: "below"
// and "at most" start at minus infinity, "at least" ends at infinity, and
// "equal" is a band of one value. Comparisons with a NaN key all fail, as the
// tests themselves do.
struct BandRow {
  float lower;
  float upper;
  bool upperOpen;
  float result;
};

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

constexpr BandRow below(float upper, float result) { return {-kInfinity, upper, true, result}; }
constexpr BandRow atMost(float upper, float result) { return {-kInfinity, upper, false, result}; }
constexpr BandRow equal(float value, float result) { return {value, value, false, result}; }
constexpr BandRow range(float lower, float upper, float result) {
  return {lower, upper, false, result};
}
constexpr BandRow atLeast(float lower, float result) { return {lower, kInfinity, false, result}; }

// Key power (VA), result the efficiency percentage. 499 VA falls between rows
// 3 and 4 and matches nothing.
inline constexpr BandRow kEfficiencyBands[] = {
    below(49.9f, 75),
    range(50, 74.8f, 85),
    range(75, 498, 90),
    atLeast(500, 95),
};

// Key coreWidth (mm), result laminationNumber.
inline constexpr BandRow kLaminationBands[] = {
    below(12.5f, 37),   range(12.5f, 15, 25), range(16, 18, 62),  range(19, 21, 75),
    range(22, 24, 77),  range(25, 27, 111),   range(28, 31, 112), equal(32, 125),
    range(33, 37, 100), range(38, 39, 155),   range(40, 41, 60),  range(42, 44, 42),
    range(45, 49, 150), range(50, 63, 600),   range(64, 79, 700), range(80, 101, 850),
    equal(102, 102),
};

// Key laminationNumber, result coreWeight (kg).
inline constexpr BandRow kWeightTable[] = {
    equal(37, 0.04f),  equal(25, 0.1f), equal(62, 0.23f),  equal(75, 0.3f),   equal(77, 0.5f),
    equal(111, 0.7f),  equal(112, 1),   equal(125, 1.34f), equal(100, 1.65f), equal(155, 2.36f),
    equal(60, 2.65f),  equal(42, 5.1f), equal(150, 5.3f),  equal(600, 5.7f),  equal(700, 16.5f),
    equal(850, 34.5f), equal(102, 44),
};

// Key coreWidth (mm), result bobbinNumber. Width 6.5 meets rows 1 and 2; the
// first takes it.
inline constexpr BandRow kBobbinBands[] = {
    atMost(6.5f, 63),   range(6.5f, 9, 37), range(10, 12.4f, 25), range(12.5f, 15, 62),
    range(16, 19, 75),  range(20, 21, 77),  range(22, 25, 111),   range(26, 28, 112),
    range(29, 32, 125), range(33, 39, 60),  range(40, 50, 600),
};

// Key primaryWireSection (mm²), result primaryWireDiameter (mm). The gap
// after 0.0116 and the last bound 7853 stand as the catalogue has them.
inline constexpr BandRow kPrimaryWireBands[] = {
    below(0.00785f, 0.1f),          range(0.00785f, 0.0116f, 0.15f), range(0.0177f, 0.0253f, 0.18f),
    range(0.0254f, 0.0313f, 0.2f),  range(0.0314f, 0.049f, 0.25f),   range(0.0491f, 0.0706f, 0.3f),
    range(0.0707f, 0.0961f, 0.35f), range(0.0962f, 0.1256f, 0.4f),   range(0.1257f, 0.158f, 0.45f),
    range(0.159f, 0.1962f, 0.5f),   range(0.1963f, 0.2375f, 0.55f),  range(0.2376f, 0.2826f, 0.6f),
    range(0.2827f, 0.3327f, 0.65f), range(0.3328f, 0.3847f, 0.7f),   range(0.3848f, 0.5026f, 0.8f),
    range(0.5027f, 0.6361f, 0.9f),  range(0.6362f, 7853, 1),
};

// Below this, a double's whole part is exact in 64 bits.
inline constexpr double kLargestFloored = 0x1p40;

// std::floor of a value below kLargestFloored in size, in two conversions:
// where the machine has no instruction that rounds down, the library's
// floor is a call.
inline double wholeBelow(double value) {
  const auto truncated = static_cast<double>(static_cast<std::int64_t>(value));
  return truncated > value ? truncated - 1 : truncated;
}

inline bool rowHolds(const BandRow& row, float key) {
  return row.lower <= key && (key < row.upper || (!row.upperOpen && key == row.upper));
}

// Whether a table's rows can be found by counting: ordered by their lower
// bounds, and no row reaching past the start of the row after next, so that
// only the last two rows starting at or below a key can hold for it, and the
// earlier of the two wins, as it does in a search from the top.
template <typename Table>
constexpr bool countable(const Table& table) {
  const std::size_t count = std::size(table);
  for (std::size_t row = 0; row + 1 < count; ++row) {
    if (table[row + 1].lower < table[row].lower) return false;
    if (row + 2 < count && !(table[row].upper < table[row + 2].lower)) return false;
  }
  return true;
}

// The rows of a table of single values in the order of their values: for
// distinct values, as no two rows hold for one key, the same look-up.
template <std::size_t N>
constexpr std::array<BandRow, N> inOrderOfValue(const BandRow (&table)[N]) {
  std::array<BandRow, N> rows{};
  std::copy(std::begin(table), std::end(table), rows.begin());
  std::sort(rows.begin(), rows.end(),
            [](const BandRow& a, const BandRow& b) { return a.lower < b.lower; });
  return rows;
}

// The first row that holds for `key`, or nullptr when none does. The rows
// starting at or below the key are counted without a branch; a NaN key
// counts none.
template <typename Table>
inline const BandRow* findRow(const Table& table, float key) {
  // A halving search over the ordered lower bounds, each step without a
  // branch: `below` ends as the count of rows starting at or below the key.
  std::size_t below = 0;
  for (std::size_t step = std::bit_floor(std::size(table)); step > 0; step /= 2) {
    const std::size_t next = below + step;
    below = next <= std::size(table) && table[next - 1].lower <= key ? next : below;
  }
  if (below >= 2 && rowHolds(table[below - 2], key)) return &table[below - 2];
  if (below >= 1 && rowHolds(table[below - 1], key)) return &table[below - 1];
  return nullptr;
}

// How many rows of a table start at or below each whole key from 0 to
// Cells - 1: where the count for a key in [n, n + 1) begins.
template <std::size_t Cells, typename Table>
constexpr std::array<std::uint8_t, Cells> rowsStartingBy(const Table& table) {
  static_assert(std::size(Table{}) < 256);
  std::array<std::uint8_t, Cells> counts{};
  for (std::size_t cell = 0; cell < Cells; ++cell) {
    std::size_t count = 0;
    while (count < std::size(table) && table[count].lower <= static_cast<float>(cell)) ++count;
    counts[cell] = static_cast<std::uint8_t>(count);
  }
  return counts;
}

// findRow for a key from 0 to below Cells, whose count of rows starting at
// or below it is read for its whole part and finished over the few rows
// starting inside that: one load instead of a search, on the chain's
// longest path. Other keys, NaN included, are searched.
template <typename Table, std::size_t Cells>
inline const BandRow* findRowByWholePart(const Table& table,
                                         const std::array<std::uint8_t, Cells>& starts, float key) {
  if (!(key >= 0 && key < static_cast<float>(Cells))) return findRow(table, key);
  std::size_t below = starts[static_cast<std::size_t>(key)];
  while (below < std::size(table) && table[below].lower <= key) ++below;
  if (below >= 2 && rowHolds(table[below - 2], key)) return &table[below - 2];
  if (below >= 1 && rowHolds(table[below - 1], key)) return &table[below - 1];
  return nullptr;
}

inline constexpr std::array kWeightRows = inOrderOfValue(kWeightTable);

// Past the last row's start: core widths up to 128 mm, lamination numbers
// up to 1024.
inline constexpr auto kLaminationStarts = rowsStartingBy<128>(kLaminationBands);
inline constexpr auto kBobbinStarts = rowsStartingBy<64>(kBobbinBands);
inline constexpr auto kWeightStarts = rowsStartingBy<1024>(kWeightRows);

static_assert(countable(kEfficiencyBands) && countable(kLaminationBands) &&
              countable(kWeightRows) && countable(kBobbinBands) && countable(kPrimaryWireBands));

template <typename Table, std::size_t Cells>
inline bool selectInto(const Table& table, const std::array<std::uint8_t, Cells>& starts, float key,
                       float& field) {
  const BandRow* row = findRowByWholePart(table, starts, key);
  if (row == nullptr) return false;
  field = row->result;
  return true;
}

template <typename Table>
inline bool selectInto(const Table& table, float key, float& field) {
  const BandRow* row = findRow(table, key);
  if (row == nullptr) return false;
  field = row->result;
  return true;
}

// 1 / e for each efficiency band's e.
inline constexpr std::array<double, std::size(kEfficiencyBands)> kEfficiencyReciprocals = [] {
  std::array<double, std::size(kEfficiencyBands)> reciprocals{};
  for (std::size_t row = 0; row < reciprocals.size(); ++row) {
    reciprocals[row] = 1 / double{kEfficiencyBands[row].result};
  }
  return reciprocals;
}();

inline bool lookUpPrimaryPower(DesignValues& design, RunStatus& status) {
  const BandRow* row = findRow(kEfficiencyBands, design.power);
  if (row == nullptr) return false;
  // Multiply first, then divide by the efficiency, then round down, all
  // before the one store. In double the product is exact (24 and 7
  // significant bits), as is every multiple of the whole efficiency e near
  // it below 2^40: the whole n with n * e <= product < (n + 1) * e is the
  // exact quotient rounded down. So is the Extended one: the product is
  // M * 2^k with M below 2^31, and a quotient that is not whole lies at
  // least 2^k / e from a whole number, far beyond its error. The product
  // with 1 / e finds n or a neighbour, quicker than a division.
  const double product = double{design.power} * 100;
  if (std::fabs(product) < kLargestFloored) {
    const double efficiency = row->result;
    const auto band = static_cast<std::size_t>(row - std::begin(kEfficiencyBands));
    double whole = wholeBelow(product * kEfficiencyReciprocals[band]);
    if (whole * efficiency > product) {
      whole -= 1;
    } else if ((whole + 1) * efficiency <= product) {
      whole += 1;
    }
    storeSingleOfDouble(design.primaryPower, whole, status);
    return true;
  }
  storeSingle(design.primaryPower, floorToInt(Extended{design.power} * 100 / Extended{row->result}),
              status);
  return true;
}

inline bool lookUpLamination(DesignValues& design, RunStatus& /*status*/) {
  return selectInto(kLaminationBands, kLaminationStarts, design.coreWidth, design.laminationNumber);
}

inline bool lookUpCoreWeight(DesignValues& design, RunStatus& /*status*/) {
  return selectInto(kWeightRows, kWeightStarts, design.laminationNumber, design.coreWeight);
}

inline bool lookUpBobbin(DesignValues& design, RunStatus& /*status*/) {
  return selectInto(kBobbinBands, kBobbinStarts, design.coreWidth, design.bobbinNumber);
}

inline bool lookUpPrimaryWire(DesignValues& design, RunStatus& /*status*/) {
  return selectInto(kPrimaryWireBands, design.primaryWireSection, design.primaryWireDiameter);
}

}  // namespace dalmoret::selection
