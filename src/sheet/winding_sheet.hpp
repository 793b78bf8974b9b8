// SPDX-License-Identifier: MIT
#pragma once

// The winding sheet: what a builder needs beyond the two result screens --
// the lamination's dimensions, the wire to buy and how much of it, whether the
// windings fit the window, the voltage under load, losses, heating and fuses.
// Every figure is an engineering estimate from fixed assumptions (scrapless
// E-I lamination, stacking 0.95, ordinary 0.5 mm silicon steel, grade 1
// enamel, no paper between layers, copper at 75 °C), worked out in double
// precision from the record's stored singles.

#include <cstdint>
#include <optional>

#include "design/design_values.hpp"

namespace dalmoret {

inline constexpr int kMainsHz = 50;
inline constexpr int kOtherMainsHz = 60;

struct SheetSettings {
  int frequencyHz = kMainsHz;  // 50 or 60
};

// The warnings in the order they are shown; the names are the keys programs read.
enum class SheetWarning : std::uint8_t {
  lowOutput,
  windowTight,
  windowOverfull,
  saturation,
  hot,
  tableGap,
  wireTable,
  thickWire,
  dangerousVoltage,
};
inline constexpr int kSheetWarningCount = 9;

// The JSON key of a warning.
const char* warningKey(SheetWarning warning);

// One winding. Diameters and builds in mm, the mean turn in mm, the length of
// one strand in m (the wire to buy is `strands` times it), resistances in
// ohms, copper in g.
struct SheetWinding {
  double turns = 0;
  double requiredDiameter = 0;  // the whole winding's
  double wireDiameter = 0;      // one strand's, a nominal R40 size
  double strands = 1;
  double overallDiameter = 0;  // over grade 1 enamel
  std::optional<double> awg;   // the nearest gauge not thinner; none is thick enough
  std::optional<double> swg;
  double turnsPerLayer = 0;
  double layers = 0;
  double build = 0;
  double meanTurn = 0;
  double length = 0;
  double resistance20 = 0;
  double resistanceHot = 0;
  double copperMass = 0;
};

// Lengths in mm, iron in kg, B in T, losses in W, percentages 0 to 100.
struct WindingSheet {
  double frequency = kMainsHz;
  double coreWidth = 0;
  double stackHeight = 0;
  double windowWidth = 0;
  double windowHeight = 0;
  double laminationWidth = 0;
  double laminationHeight = 0;
  double ironMass = 0;
  double fluxDensity = 0;
  SheetWinding primary;
  SheetWinding secondary;
  double windingWidth = 0;  // the bobbin's width between its cheeks
  double totalBuild = 0;    // wall, primary, insulation, secondary, wrap
  double windowUse = 0;
  double copperFill = 0;
  double copperLoss = 0;
  double ironLoss = 0;
  double noLoadVoltage = 0;
  double fullLoadVoltage = 0;
  std::optional<double> regulation;
  std::optional<double> compensatedSecondaryTurns;
  std::optional<double> efficiency;
  double temperatureRise = 0;
  std::optional<double> primaryFuse;  // A, time-lag
  std::optional<double> secondaryFuse;
  // The record's values the sentences quote.
  double primaryVoltage = 0;
  double secondaryVoltage = 0;
  double secondaryCurrent = 0;
  std::uint32_t warnings = 0;  // bit i: SheetWarning i

  bool has(SheetWarning warning) const {
    return (warnings >> static_cast<unsigned>(warning) & 1U) != 0;
  }
};

// Bobbin wall, insulation between the windings, outer wrap (mm).
inline constexpr double kBobbinWallMm = 1.0;
inline constexpr double kInsulationMm = 0.5;
inline constexpr double kOuterWrapMm = 0.3;

// Whether a record can have a sheet: a chain that ran to its end with at
// least one primary turn (a core section above 11000 cm² gives none).
bool hasWindingSheet(const DesignValues& design);

// The sheet of a record for which hasWindingSheet holds. The table-gap
// warning comes from running the five look-ups again on a copy: it holds
// exactly when one of them finds no row for the record's keys.
WindingSheet computeWindingSheet(const DesignValues& design, SheetSettings settings);

// The same for a caller that already knows whether a look-up found no row
// (the batch keeps its list of table gaps), sparing the look-ups.
WindingSheet computeWindingSheet(const DesignValues& design, SheetSettings settings, bool tableGap);

}  // namespace dalmoret
