// SPDX-License-Identifier: MIT
#include "winding/winding_design.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "design/design_values.hpp"
#include "runtime/number.hpp"
#include "runtime/translation.hpp"
#include "winding/winding_tables.hpp"

namespace dalmoret {

const std::array<const char*, kDesignWarningCount> kWarningKeys = {
    "windowTight",
    "windowOverfull",
    "hot",
    "noFit",
    "lowOutput",
    "highOutput",
    "hazardousSecondary",
    "mainsPrimary",
    "capacitorOverRange",
    "thickWire",
    "fineWire",
    "highFlux",
    "manyStrands",
    "screensDiffer",
};

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSqrt2 = 1.41421356237309504880;

// Whole-number rounding and comparisons with table values forgive a relative
// 1e-9, so that a figure that is a table value in exact arithmetic is taken
// as that value.
constexpr double kAllowance = 1e-9;

constexpr double kStackingFactor = 0.95;
constexpr double kLaminationThickness = 0.5;  // mm
constexpr double kSteelDensity = 7.65e-6;     // kg/mm³
constexpr double kBuildingFactor = 1.3;       // punching and stacking
constexpr double kTube = 1.0;                 // mm
constexpr double kFlange = 1.0;               // mm
constexpr double kSmallestWall = 1.0;         // mm
constexpr double kTapeLayer = 0.05;           // mm
constexpr int kOuterWraps = 2;
constexpr int kSmallestBarrier = 3;
constexpr double kLayerSpread = 1.1;      // a layer's height against its wire's
constexpr double kInterlayerVolts = 50;   // above it, tape between layers
constexpr double kRectifierFactor = 1.8;  // charging pulses' rms against DC
constexpr double kDiodeDrop = 0.7;
constexpr double kCapacitorRoom = 1.25;
constexpr double kTouchVolts = 50;
constexpr double kCopperResistivity = 0.017241;  // ohm mm²/m at 20 deg C
constexpr double kCopperCoefficient = 0.00393;   // per K
constexpr double kCopperDensity = 8.89;          // g/(m mm²)
constexpr double kFirstPassRise = 40;            // K
constexpr int kLastPass = 5;
constexpr double kMostUse = 90;
constexpr double kFullWindow = 100;
// More turns than any bobbin holds: a correction that asks for them ends the
// passes as a lamination without output would.
constexpr double kMostTurns = 1e9;

constexpr std::array<double, 5> kStackRatios = {1, 1.25, 1.5, 1.75, 2};

// The smallest whole number at least x, x taken 1e-9 lower.
double ceilWhole(double x) { return std::ceil(x - kAllowance); }

// x <= a table value, and x >= one, with the allowance.
bool fitsUnder(double x, double tableValue) { return x <= tableValue * (1 + kAllowance); }
bool reaches(double x, double tableValue) { return x >= tableValue * (1 - kAllowance); }

// The index of the first value of an ascending table at least x; -1 when
// none is.
template <std::size_t size>
int firstAtLeast(const std::array<double, size>& table, double x) {
  for (std::size_t i = 0; i < size; ++i) {
    if (fitsUnder(x, table[i])) return static_cast<int>(i);
  }
  return -1;
}

int bandIndex(double volts) {
  for (std::size_t i = 0; i < kInsulationBands.size(); ++i) {
    if (fitsUnder(volts, kInsulationBands[i].volts)) return static_cast<int>(i);
  }
  return -1;
}

struct Wire {
  double requiredDiameter = 0;
  double strand = 0;
  int strands = 1;
  double overall = 0;
  std::optional<int> awg;
  std::optional<int> swg;
};

Wire chooseWire(double current, double density) {
  Wire wire;
  wire.requiredDiameter = std::sqrt(4 * current / (kPi * density));
  const double wanted = 0.99 * wire.requiredDiameter;
  const double limit = kLargestStrand * (1 + kAllowance);
  // The smallest k with wanted / sqrt(k) <= the limit, in closed form; the
  // square's rounding can put it one off either way.
  const double ratio = wanted / limit;
  double strands = std::max(1.0, std::ceil(ratio * ratio));
  if (strands > 1 && wanted / std::sqrt(strands - 1) <= limit) strands -= 1;
  if (wanted / std::sqrt(strands) > limit) strands += 1;
  wire.strands = static_cast<int>(strands);
  const int size = firstAtLeast(kWireSizes, wanted / std::sqrt(strands));
  wire.strand = kWireSizes[static_cast<std::size_t>(std::max(size, 0))];
  const double s = wire.strand;
  wire.overall = s <= 1 ? s + 0.062 * std::pow(s, 0.56) : s + 0.062 + 0.0115 * (s - 1);
  for (int gauge = kLargestAwg; gauge >= 0; --gauge) {
    if (fitsUnder(s, 0.127 * std::pow(92.0, (36.0 - gauge) / 39.0))) {
      wire.awg = gauge;
      break;
    }
  }
  for (int gauge = static_cast<int>(kSwgDiameters.size()) - 1; gauge >= 0; --gauge) {
    if (fitsUnder(s, kSwgDiameters[static_cast<std::size_t>(gauge)])) {
      wire.swg = gauge;
      break;
    }
  }
  return wire;
}

double strandArea(const Wire& wire) { return wire.strands * kPi * wire.strand * wire.strand / 4; }

// The steel's figure at flux density b, linear between the table's points;
// below its first point that point's value times (b / 0.5)^2 for the losses
// (quadratic) and times b / 0.5 for the field (linear). Past the last point
// (only by the rounding allowance) the last segment goes on.
double steelFigure(const std::array<double, 11>& column, double b, bool quadraticBelow) {
  const double first = kSteelFlux[0];
  if (b < first) {
    const double scale = b / first;
    return column[0] * (quadraticBelow ? scale * scale : scale);
  }
  std::size_t segment = 0;
  while (segment + 2 < kSteelFlux.size() && b > kSteelFlux[segment + 1]) ++segment;
  const double low = kSteelFlux[segment];
  const double high = kSteelFlux[segment + 1];
  return column[segment] + (column[segment + 1] - column[segment]) * (b - low) / (high - low);
}

double ironLossPerKg(double b, int hz) {
  const double p50 = steelFigure(kSteelLoss50, b, true);
  const double p100 = steelFigure(kSteelLoss100, b, true);
  const double eddy = (p100 - 2 * p50) / 2;
  const double hysteresis = p50 - eddy;
  const double ratio = hz / 50.0;
  return hysteresis * ratio + eddy * ratio * ratio;
}

// Each secondary as the transformer sees it: its load winding (the whole
// winding, or one half for fullWave and each of dualRail's two), the target
// voltage, load and wire currents, and its wire.
struct SecondaryPlan {
  SecondaryRequest asked;
  bool halfLoad = false;  // the load winding is one half
  int loadWindings = 1;   // 2 for dualRail
  double targetVolts = 0;
  double loadCurrent = 0;
  double wireCurrent = 0;
  double wholeVolts = 0;  // the asked voltage of the whole winding
  bool rectified = false;
  Wire wire;
};

struct Plan {
  const WindingRequest* request = nullptr;
  std::array<SecondaryPlan, kMaxSecondaries> secondaries{};
  int count = 0;
  double power = 0;
  double efficiency = 0;  // percent
  double requiredSection = 0;
  double workingVoltage = 0;
  int band = 0;
  double classLimit = 0;
};

SecondaryPlan planSecondary(const SecondaryRequest& asked, double density) {
  SecondaryPlan plan;
  plan.asked = asked;
  const double v = asked.volts;
  const double i = asked.amps;
  plan.wholeVolts = asked.centreTap ? 2 * v : v;
  switch (asked.load) {
    case LoadKind::ac:
      plan.targetVolts = plan.wholeVolts;
      plan.loadCurrent = i;
      plan.wireCurrent = i;
      break;
    case LoadKind::bridge:
      plan.targetVolts = plan.wholeVolts;
      plan.loadCurrent = kRectifierFactor * i;
      plan.wireCurrent = kRectifierFactor * i;
      plan.rectified = true;
      break;
    case LoadKind::fullWave:
      plan.halfLoad = true;
      plan.targetVolts = v;
      plan.loadCurrent = kRectifierFactor * i;
      plan.wireCurrent = kRectifierFactor * i / kSqrt2;
      plan.rectified = true;
      break;
    case LoadKind::dualRail:
      plan.halfLoad = true;
      plan.loadWindings = 2;
      plan.targetVolts = v;
      plan.loadCurrent = kRectifierFactor * i;
      plan.wireCurrent = kRectifierFactor * i;
      plan.rectified = true;
      break;
  }
  plan.wire = chooseWire(plan.wireCurrent, density);
  return plan;
}

// One lamination at its stack, and what follows from it before the
// secondaries' turns are known.
struct Core {
  int lamination = 0;
  double tongue = 0;
  double stack = 0;
  double netSection = 0;  // mm²
  double turnsPerVolt = 0;
  double primaryTurns = 0;  // the whole primary's
  int halves = 1;
  double flux = 0;
  double ironMass = 0;
  double ironLoss = 0;
  double magnetising = 0;
  double ironCurrent = 0;
  double coolingArea = 0;  // cm²
  double primaryWireCurrent = 0;
  Wire primaryWire;
};

// The smallest stack the bobbins are made for that gives the required
// section; 0 when none does.
double stackFor(double tongue, double requiredSection) {
  const double needed = 100 * requiredSection / tongue;
  for (double ratio : kStackRatios) {
    const double stack = std::floor(ratio * tongue + 0.5);
    if (fitsUnder(needed, stack)) return stack;
  }
  return 0;
}

Core makeCore(const Plan& plan, int lamination, double stack) {
  const WindingRequest& request = *plan.request;
  Core core;
  core.lamination = lamination;
  const double a = kLaminations[static_cast<std::size_t>(lamination)].tongue;
  core.tongue = a;
  core.stack = stack;
  core.netSection = kStackingFactor * a * stack;
  const double hz = request.hz;
  core.turnsPerVolt = 1 / (4.44 * hz * request.flux * core.netSection * 1e-6);
  if (request.dualPrimary) {
    core.halves = 2;
    core.primaryTurns = 2 * ceilWhole(request.primary / 2 * core.turnsPerVolt);
  } else {
    core.primaryTurns = ceilWhole(request.primary * core.turnsPerVolt);
  }
  core.flux = request.primary / (4.44 * hz * core.netSection * 1e-6 * core.primaryTurns);
  core.ironMass = 6 * a * a * stack * kStackingFactor * kSteelDensity;
  core.ironLoss = core.ironMass * kBuildingFactor * ironLossPerKg(core.flux, request.hz);
  const double field = steelFigure(kSteelField, core.flux, false);
  core.magnetising = (field * 6.5 * a / 1000 + core.flux * 0.04e-3 / (4 * kPi * 1e-7)) /
                     (kSqrt2 * core.primaryTurns);
  core.ironCurrent = core.ironLoss / request.primary;
  const double byPower = plan.power / (plan.efficiency / 100 * request.primary);
  const double active = plan.power / request.primary + core.ironCurrent;
  const double byLosses = std::sqrt(active * active + core.magnetising * core.magnetising);
  core.primaryWireCurrent = std::max(byPower, byLosses);
  core.primaryWire = chooseWire(core.primaryWireCurrent, request.currentDensity);
  core.coolingArea = 2 * (3 * a * 2.5 * a + 3 * a * stack + 2.5 * a * stack) / 100;
  return core;
}

// The bobbin's winding room for one insulation band.
struct Window {
  double width = 0;   // c
  double height = 0;  // h
  double margin = 0;
  double wall = 0;
  double sectionWidth = 0;  // the width a layer may fill
  int barrierLayers = 0;    // margins: between the primary and the secondaries
  bool split = false;
  int band = 0;
};

Window makeWindow(const Core& core, const WindingRequest& request, int band) {
  const InsulationBand& row = kInsulationBands[static_cast<std::size_t>(band)];
  Window window;
  window.band = band;
  window.width = core.tongue / 2;
  window.height = 1.5 * core.tongue;
  const double usable = window.height - 2 * kFlange;
  if (request.insulation == Insulation::splitBobbin) {
    window.split = true;
    window.wall = std::max(kSmallestWall, row.solid);
    window.sectionWidth = (usable - window.wall) / 2;
  } else {
    window.margin = row.creepage[static_cast<std::size_t>(request.materialGroup)] / 2;
    window.sectionWidth = usable - 2 * window.margin;
    window.barrierLayers =
        std::max(kSmallestBarrier, static_cast<int>(ceilWhole(row.thinLayers / kTapeLayer)));
  }
  return window;
}

constexpr int kMaxWindings = 2 + kMaxSecondaries;

struct WindingSpec {
  double turns = 0;
  const Wire* wire = nullptr;
  double wholeVolts = 0;  // between its ends, for the voltage between layers
};

struct WoundWinding {
  int section = 0;
  int turnsPerLayer = 0;
  int layers = 0;
  double interlayerTape = 0;
  double build = 0;
  double bottom = 0;
};

struct Wound {
  std::array<WoundWinding, kMaxWindings> windings{};
  double fullerBuild = 0;
  double use = 0;
  int tapeLayers = 0;  // every layer of tape in the window
};

int turnsPerLayer(const Window& window, const Wire& wire) {
  const double fit = std::floor(window.sectionWidth / (wire.strands * wire.overall));
  return fit < 1 ? 0 : static_cast<int>(std::min(fit, kMostTurns));
}

// Winds the windings from the tongue outwards: the primary's `primaries`
// first (its own section of a split bobbin), then the secondaries. Every
// winding has room for a turn a layer. Without `interlayer` no winding gets
// tape between its layers (for a bound that holds whatever the turns).
void windWindow(const Window& window, const WindingSpec* specs, int count, int primaries,
                bool interlayer, Wound& wound) {
  std::array<double, 2> height = {kTube, kTube};
  std::array<int, 2> woundIn = {0, 0};
  wound.tapeLayers = 0;
  for (int i = 0; i < count; ++i) {
    const WindingSpec& spec = specs[i];
    WoundWinding& winding = wound.windings[static_cast<std::size_t>(i)];
    const int section = window.split && i >= primaries ? 1 : 0;
    const auto place = static_cast<std::size_t>(section);
    winding.section = section;
    if (woundIn[place] > 0) {
      const int layers = !window.split && i == primaries ? window.barrierLayers : 1;
      height[place] += layers * kTapeLayer;
      wound.tapeLayers += layers;
    }
    ++woundIn[place];
    const Wire& wire = *spec.wire;
    winding.turnsPerLayer = turnsPerLayer(window, wire);
    winding.layers = static_cast<int>(ceilWhole(spec.turns / winding.turnsPerLayer));
    const double betweenLayers = 2 * winding.turnsPerLayer * spec.wholeVolts / spec.turns;
    const int tapes = interlayer && betweenLayers > kInterlayerVolts ? winding.layers - 1 : 0;
    winding.interlayerTape = tapes * kTapeLayer;
    wound.tapeLayers += tapes;
    winding.build = kLayerSpread * winding.layers * wire.overall + winding.interlayerTape;
    winding.bottom = height[place];
    height[place] += winding.build;
  }
  wound.fullerBuild = 0;
  for (std::size_t section = 0; section < 2; ++section) {
    if (woundIn[section] == 0) continue;
    wound.tapeLayers += kOuterWraps;
    wound.fullerBuild = std::max(wound.fullerBuild, height[section] + kOuterWraps * kTapeLayer);
  }
  wound.use = 100 * wound.fullerBuild / window.width;
}

// The windings of one pass in winding order: the primary's halves, then the
// secondaries with their whole turns.
int windingSpecs(const Plan& plan, const Core& core,
                 const std::array<double, kMaxSecondaries>& turns,
                 std::array<WindingSpec, kMaxWindings>& specs) {
  const double halfTurns = core.primaryTurns / core.halves;
  const double halfVolts = plan.request->primary / core.halves;
  int count = 0;
  for (int half = 0; half < core.halves; ++half) {
    specs[static_cast<std::size_t>(count++)] = {halfTurns, &core.primaryWire, halfVolts};
  }
  for (int j = 0; j < plan.count; ++j) {
    const SecondaryPlan& secondary = plan.secondaries[static_cast<std::size_t>(j)];
    specs[static_cast<std::size_t>(count++)] = {turns[static_cast<std::size_t>(j)], &secondary.wire,
                                                secondary.wholeVolts};
  }
  return count;
}

void copyWire(const Wire& wire, WireFigures& figures) {
  figures.requiredDiameter = wire.requiredDiameter;
  figures.diameter = wire.strand;
  figures.strands = wire.strands;
  figures.overallDiameter = wire.overall;
  figures.awg = wire.awg;
  figures.swg = wire.swg;
}

struct PassOutcome {
  bool positive = false;  // every secondary's full-load voltage above 0
  double miss = 0;        // the largest |V / Vt - 1|
  double wholeNoLoadMax = 0;
  int tapeLayers = 0;
  double largestMeanTurn = 0;
};

// One pass: the window, resistances at `temperature`, voltages and losses of
// the secondaries' whole turns `turns`, written to `out`.
PassOutcome evaluatePass(const Plan& plan, const Core& core, const Window& window,
                         const std::array<double, kMaxSecondaries>& turns, double temperature,
                         WindingDesign& out) {
  const WindingRequest& request = *plan.request;
  std::array<WindingSpec, kMaxWindings> specs{};
  const int count = windingSpecs(plan, core, turns, specs);
  Wound wound;
  windWindow(window, specs.data(), count, core.halves, true, wound);

  PassOutcome outcome;
  outcome.tapeLayers = wound.tapeLayers;
  const double warmFactor = 1 + kCopperCoefficient * (temperature - 20);
  const double turnBase = 2 * (core.tongue + core.stack);
  std::array<double, kMaxWindings> cold{};
  std::array<double, kMaxWindings> warm{};
  std::array<double, kMaxWindings> length{};
  std::array<double, kMaxWindings> meanTurn{};
  double copperArea = 0;
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const WoundWinding& winding = wound.windings[at];
    const double area = strandArea(*specs[at].wire);
    meanTurn[at] = turnBase + 8 * (winding.bottom + winding.build / 2);
    length[at] = specs[at].turns * meanTurn[at] / 1000;
    cold[at] = kCopperResistivity * length[at] / area;
    warm[at] = cold[at] * warmFactor;
    copperArea += specs[at].turns * area;
    outcome.largestMeanTurn = std::max(outcome.largestMeanTurn, meanTurn[at]);
  }

  out.core.lamination = core.lamination;
  out.core.tongue = core.tongue;
  out.core.stack = core.stack;
  out.core.pieces =
      static_cast<int>(ceilWhole(kStackingFactor * core.stack / kLaminationThickness));
  out.core.ironMass = core.ironMass;
  out.core.section = core.tongue * core.stack / 100;
  out.core.requiredSection = plan.requiredSection;
  out.core.fluxDensity = core.flux;
  out.core.turnsPerVolt = core.turnsPerVolt;

  // The primary: a dual primary's halves added, in series.
  PrimaryFigures& primary = out.primary;
  primary.turns = static_cast<int>(core.primaryTurns);
  primary.halves = core.halves;
  WireFigures& primaryWire = primary.wire;
  copyWire(core.primaryWire, primaryWire);
  primaryWire.turnsPerLayer = wound.windings[0].turnsPerLayer;
  primaryWire.layers = 0;
  primaryWire.interlayerTape = 0;
  primaryWire.meanTurn = meanTurn[0];
  primaryWire.length = 0;
  primaryWire.resistance20 = 0;
  primaryWire.resistanceWarm = 0;
  primaryWire.copperMass = 0;
  const double primaryArea = strandArea(core.primaryWire);
  for (std::size_t half = 0; half < static_cast<std::size_t>(core.halves); ++half) {
    primaryWire.layers += wound.windings[half].layers;
    primaryWire.interlayerTape += wound.windings[half].interlayerTape;
    primaryWire.length += length[half];
    primaryWire.resistance20 += cold[half];
    primaryWire.resistanceWarm += warm[half];
    primaryWire.copperMass += kCopperDensity * length[half] * primaryArea;
  }
  const auto placeOf = [&wound](std::size_t at) {
    const WoundWinding& winding = wound.windings[at];
    return WindingPlace{winding.section, winding.bottom, winding.build};
  };
  primary.place = placeOf(0);
  primary.secondHalf = core.halves == 2 ? placeOf(1) : WindingPlace{};
  const double rp = primaryWire.resistanceWarm;
  const double rp20 = primaryWire.resistance20;
  const double np = core.primaryTurns;
  const double vp = request.primary;

  double referred = 0;
  for (int j = 0; j < plan.count; ++j) {
    const SecondaryPlan& secondary = plan.secondaries[static_cast<std::size_t>(j)];
    const double n = turns[static_cast<std::size_t>(j)] / (secondary.halfLoad ? 2 : 1);
    referred += secondary.loadWindings * secondary.loadCurrent * n / np;
  }

  outcome.positive = true;
  double output = 0;
  double secondaryCopper = 0;
  out.secondaryCount = plan.count;
  for (int j = 0; j < plan.count; ++j) {
    const auto at = static_cast<std::size_t>(j);
    const auto windingAt = static_cast<std::size_t>(core.halves + j);
    const SecondaryPlan& secondary = plan.secondaries[at];
    SecondaryFigures& figures = out.secondaries[at];
    figures.asked = secondary.asked;
    figures.turns = static_cast<int>(turns[at]);
    figures.wireCurrent = secondary.wireCurrent;
    const double halving = secondary.halfLoad ? 2 : 1;
    const double n = turns[at] / halving;
    const double r = warm[windingAt] / halving;
    const double r20 = cold[windingAt] / halving;
    const double noLoad = vp * n / np;
    const double fullLoad = noLoad - secondary.loadCurrent * r - n / np * rp * referred;
    outcome.positive = outcome.positive && fullLoad > 0;
    outcome.miss = std::max(outcome.miss, std::fabs(fullLoad / secondary.targetVolts - 1));
    outcome.wholeNoLoadMax = std::max(outcome.wholeNoLoadMax, vp * turns[at] / np);
    output += secondary.loadWindings * fullLoad * secondary.loadCurrent;
    secondaryCopper += secondary.wireCurrent * secondary.wireCurrent * warm[windingAt];
    // Per half for a centre tap: ac and bridge load the whole winding.
    const double perHalf = secondary.asked.centreTap && !secondary.halfLoad ? 2 : 1;
    figures.noLoadVoltage = noLoad / perHalf;
    figures.fullLoadVoltage = fullLoad / perHalf;
    figures.regulation =
        fullLoad > 0 ? std::optional<double>(100 * (noLoad - fullLoad) / fullLoad) : std::nullopt;
    if (secondary.rectified) {
      const double diodes = secondary.asked.load == LoadKind::bridge ? 2 : 1;
      const double capacitor = kSqrt2 * noLoad - kDiodeDrop * diodes;
      figures.capacitorVoltage = capacitor;
      const int rating = firstAtLeast(kCapacitorRatings, kCapacitorRoom * capacitor);
      figures.capacitorRating =
          rating < 0 ? std::nullopt
                     : std::optional<double>(kCapacitorRatings[static_cast<std::size_t>(rating)]);
      figures.capacitorRipple = 1.5 * secondary.asked.amps;
      figures.diodeCurrent = secondary.asked.amps;
      figures.diodeReverseVoltage =
          secondary.halfLoad ? 1.25 * 2 * kSqrt2 * noLoad : 1.25 * kSqrt2 * noLoad;
    } else {
      figures.capacitorVoltage.reset();
      figures.capacitorRating.reset();
      figures.capacitorRipple.reset();
      figures.diodeCurrent.reset();
      figures.diodeReverseVoltage.reset();
    }
    figures.shortCircuitCurrent = noLoad / (r20 + (n / np) * (n / np) * rp20);
    WireFigures& wire = figures.wire;
    copyWire(secondary.wire, wire);
    const WoundWinding& winding = wound.windings[windingAt];
    wire.turnsPerLayer = winding.turnsPerLayer;
    wire.layers = winding.layers;
    wire.interlayerTape = winding.interlayerTape;
    wire.meanTurn = meanTurn[windingAt];
    wire.length = length[windingAt];
    wire.resistance20 = cold[windingAt];
    wire.resistanceWarm = warm[windingAt];
    wire.copperMass = kCopperDensity * length[windingAt] * strandArea(secondary.wire);
    figures.place = placeOf(windingAt);
  }

  const double primaryCurrent =
      std::sqrt((referred + core.ironCurrent) * (referred + core.ironCurrent) +
                core.magnetising * core.magnetising);
  primary.current = primaryCurrent;

  out.window.width = window.width;
  out.window.height = window.height;
  out.window.margin = window.margin;
  out.window.wall = window.wall;
  out.window.use = wound.use;
  out.window.copperFill = 100 * copperArea / (window.width * window.height);
  out.window.build = wound.fullerBuild;

  LossFigures& losses = out.losses;
  losses.copper = primaryCurrent * primaryCurrent * rp + secondaryCopper;
  losses.iron = core.ironLoss;
  losses.magnetisingCurrent = core.magnetising;
  losses.noLoadInput =
      vp * std::sqrt(core.ironCurrent * core.ironCurrent + core.magnetising * core.magnetising);
  losses.inrushPeak = kSqrt2 * vp / rp20;
  losses.inrushI2t = losses.inrushPeak * losses.inrushPeak / (4.0 * request.hz);
  losses.efficiency =
      output > 0 ? std::optional<double>(100 * output / (output + losses.copper + losses.iron))
                 : std::nullopt;
  losses.rise = 450 * std::pow((losses.copper + losses.iron) / core.coolingArea, 0.826);
  losses.windingTemperature = request.ambient + losses.rise;
  losses.classLimit = plan.classLimit;
  return outcome;
}

// A lamination's working: its figures in `best` when usable.
struct Working {
  bool usable = false;
  PassOutcome outcome;
};

// Sections 5 to 10 for one lamination and band: the passes, the reported
// one in `best`.
Working workPasses(const Plan& plan, const Core& core, int band, WindingDesign& best,
                   WindingDesign& scratch) {
  const WindingRequest& request = *plan.request;
  const Window window = makeWindow(core, request, band);
  Working working;
  if (turnsPerLayer(window, core.primaryWire) == 0) return working;
  std::array<double, kMaxSecondaries> turns{};
  for (int j = 0; j < plan.count; ++j) {
    const SecondaryPlan& secondary = plan.secondaries[static_cast<std::size_t>(j)];
    if (turnsPerLayer(window, secondary.wire) == 0) return working;
    const double unit = ceilWhole(secondary.asked.volts * core.turnsPerVolt);
    turns[static_cast<std::size_t>(j)] = secondary.asked.centreTap ? 2 * unit : unit;
  }
  double rise = kFirstPassRise;
  double bestMiss = std::numeric_limits<double>::infinity();
  for (int pass = 1; pass <= kLastPass; ++pass) {
    bool last = false;
    if (pass > 1) {
      bool changed = false;
      for (int j = 0; j < plan.count; ++j) {
        const auto at = static_cast<std::size_t>(j);
        const SecondaryPlan& secondary = plan.secondaries[at];
        const double reached = scratch.secondaries[at].fullLoadVoltage;
        const double per = secondary.asked.centreTap ? 2 : 1;
        const double corrected = per * ceilWhole(turns[at] / per * secondary.asked.volts / reached);
        if (!(corrected <= kMostTurns)) return Working{};
        changed = changed || corrected != turns[at];
        turns[at] = corrected;
      }
      last = !changed;
    }
    const PassOutcome outcome =
        evaluatePass(plan, core, window, turns, request.ambient + rise, scratch);
    if (!outcome.positive) return Working{};
    scratch.pass = pass;
    scratch.safety.band = kInsulationBands[static_cast<std::size_t>(band)].volts;
    if (outcome.miss < bestMiss) {
      bestMiss = outcome.miss;
      best = scratch;
      working.outcome = outcome;
    }
    rise = scratch.losses.rise;
    if (last) break;
  }
  working.usable = true;
  return working;
}

// A lamination worked with the request's band, and again with a higher band
// where its no-load voltages reach one.
Working workLamination(const Plan& plan, const Core& core, WindingDesign& best,
                       WindingDesign& scratch) {
  Working working = workPasses(plan, core, plan.band, best, scratch);
  if (!working.usable) return working;
  const double reached = plan.request->primary + working.outcome.wholeNoLoadMax;
  const int band = bandIndex(reached);
  double workingVoltage = plan.workingVoltage;
  if (band > plan.band) {
    working = workPasses(plan, core, band, best, scratch);
    if (!working.usable) return working;
    workingVoltage = reached;
  }
  best.safety.workingVoltage = workingVoltage;
  return working;
}

// A lower bound of a lamination's window use: the secondaries' turns never
// fall below those of the first pass (a correction divides by a full-load
// voltage below the no-load one), fewer turns may need tape between layers
// that more do not, so none is counted, and the request's band is the
// narrowest it may be worked with.
double leastUse(const Plan& plan, const Core& core) {
  const Window window = makeWindow(core, *plan.request, plan.band);
  if (turnsPerLayer(window, core.primaryWire) == 0) return kFullWindow;
  std::array<double, kMaxSecondaries> turns{};
  for (int j = 0; j < plan.count; ++j) {
    const SecondaryPlan& secondary = plan.secondaries[static_cast<std::size_t>(j)];
    if (turnsPerLayer(window, secondary.wire) == 0) return kFullWindow;
    // A little below the first pass's count, for the allowance of the
    // primary's rounding.
    const double unit = ceilWhole(secondary.asked.volts * core.turnsPerVolt * (1 - 1e-7));
    turns[static_cast<std::size_t>(j)] = secondary.asked.centreTap ? 2 * unit : unit;
  }
  std::array<WindingSpec, kMaxWindings> specs{};
  const int count = windingSpecs(plan, core, turns, specs);
  Wound wound;
  windWindow(window, specs.data(), count, core.halves, false, wound);
  return wound.use;
}

int voltsMarking(double volts) {
  if (fitsUnder(volts, 250)) return 250;
  if (fitsUnder(volts, 500)) return 500;
  return 1000;
}

// The smallest fuse at least `least`, unless it passes twice `carried`.
std::optional<double> fuseFor(double least, double carried) {
  const int at = firstAtLeast(kFuseRatings, least);
  if (at < 0) return std::nullopt;
  const double rating = kFuseRatings[static_cast<std::size_t>(at)];
  if (!reaches(2 * carried, rating)) return std::nullopt;
  return rating;
}

void addMaterial(WindingDesign& design, const MaterialItem& item) {
  design.materials[static_cast<std::size_t>(design.materialCount++)] = item;
}

void addWire(WindingDesign& design, double diameter, double strandMetres) {
  for (int i = 0; i < design.materialCount; ++i) {
    MaterialItem& item = design.materials[static_cast<std::size_t>(i)];
    if (item.kind == MaterialKind::wire && item.diameter == diameter) {
      item.metres += strandMetres;
      return;
    }
  }
  MaterialItem item;
  item.kind = MaterialKind::wire;
  item.diameter = diameter;
  item.metres = strandMetres;
  addMaterial(design, item);
}

void addFuse(WindingDesign& design, const std::optional<double>& amps) {
  if (!amps) return;
  MaterialItem item;
  item.kind = MaterialKind::fuse;
  item.amps = *amps;
  addMaterial(design, item);
}

void setWarning(WindingDesign& design, DesignWarning warning, bool on) {
  if (on) design.warnings |= 1U << static_cast<unsigned>(warning);
}

// The classic chain's primary turns for a request the screens can show, as
// the batch computes them from the three values read as singles.
std::optional<double> screensTurns(const WindingRequest& request) {
  const SecondaryRequest& only = request.secondaries[0];
  if (request.dualPrimary || request.secondaryCount != 1 || only.centreTap ||
      only.load != LoadKind::ac) {
    return std::nullopt;
  }
  DesignValues design;
  design.primaryVoltage = storeSingle(static_cast<Extended>(request.primary));
  design.secondaryVoltage = storeSingle(static_cast<Extended>(only.volts));
  design.secondaryCurrent = storeSingle(static_cast<Extended>(only.amps));
  if (runDesignChain(design).error != 0) return std::nullopt;
  return static_cast<double>(design.primaryTurns);
}

// Fuses, safety, materials and warnings of the chosen design.
void finishDesign(const Plan& plan, const PassOutcome& outcome, bool noFit, WindingDesign& design) {
  const WindingRequest& request = *plan.request;
  design.request = request;
  const double vp = request.primary;
  const double ip = design.primary.current;

  design.fuses.primary = fuseFor(1.5 * ip, ip);
  design.fuses.primaryParallel =
      request.dualPrimary ? fuseFor(3 * ip, 2 * ip) : std::optional<double>();
  FuseMarking& primaryMarking = design.primary.fuseMarking;
  primaryMarking.breaking = BreakingCapacity::high;
  primaryMarking.markedVolts = voltsMarking(vp);
  primaryMarking.gG = design.fuses.primary.value_or(0) > 10;

  bool safe = true;
  for (int j = 0; j < plan.count; ++j) {
    safe =
        safe && vp * design.secondaries[static_cast<std::size_t>(j)].turns / design.primary.turns <=
                    kTouchVolts;
  }
  bool capacitorOverRange = false;
  bool lowOutput = false;
  bool highOutput = false;
  for (int j = 0; j < plan.count; ++j) {
    const auto at = static_cast<std::size_t>(j);
    const SecondaryPlan& secondary = plan.secondaries[at];
    SecondaryFigures& figures = design.secondaries[at];
    figures.safeToTouch = safe;
    figures.fuse = fuseFor(secondary.wireCurrent, secondary.wireCurrent);
    const double isc = figures.shortCircuitCurrent;
    FuseMarking& marking = figures.fuseMarking;
    if (fitsUnder(isc, std::max(35.0, 10 * figures.fuse.value_or(0)))) {
      marking.breaking = BreakingCapacity::low;
    } else if (fitsUnder(isc, 150)) {
      marking.breaking = BreakingCapacity::enhanced;
    } else {
      marking.breaking = BreakingCapacity::high;
    }
    marking.markedVolts = voltsMarking(vp * figures.turns / design.primary.turns);
    marking.gG = figures.fuse.value_or(0) > 10 || !fitsUnder(isc, 1500);
    capacitorOverRange = capacitorOverRange || (secondary.rectified && !figures.capacitorRating);
    lowOutput = lowOutput || figures.fullLoadVoltage < 0.95 * secondary.asked.volts;
    highOutput = highOutput || figures.fullLoadVoltage > 1.05 * secondary.asked.volts;
  }

  SafetyFigures& safety = design.safety;
  const InsulationBand& row = kInsulationBands[static_cast<std::size_t>(bandIndex(safety.band))];
  const auto group = static_cast<std::size_t>(request.materialGroup);
  safety.creepage = row.creepage[group];
  safety.clearance = row.clearance;
  safety.insulationThinLayers = row.thinLayers;
  safety.insulationSolid = row.solid;
  safety.testVoltage = row.testVolts;
  const InsulationBand& core = kInsulationBands[static_cast<std::size_t>(bandIndex(vp))];
  safety.coreCreepage = core.basicCreepage[group];
  safety.coreClearance = core.basicClearance;
  safety.coreTestVoltage = core.basicTestVolts;

  // The materials: wires by diameter from the primary outwards, the core,
  // the tape, the fuses fitted.
  design.materialCount = 0;
  addWire(design, design.primary.wire.diameter,
          design.primary.wire.strands * design.primary.wire.length);
  for (int j = 0; j < plan.count; ++j) {
    const WireFigures& wire = design.secondaries[static_cast<std::size_t>(j)].wire;
    addWire(design, wire.diameter, wire.strands * wire.length);
  }
  for (int i = 0; i < design.materialCount; ++i) {
    design.materials[static_cast<std::size_t>(i)].metres *= 1.1;
  }
  MaterialItem lamination;
  lamination.kind = MaterialKind::lamination;
  lamination.lamination = design.core.lamination;
  lamination.pieces = design.core.pieces;
  addMaterial(design, lamination);
  MaterialItem bobbin;
  bobbin.kind = MaterialKind::bobbin;
  bobbin.lamination = design.core.lamination;
  bobbin.stack = design.core.stack;
  addMaterial(design, bobbin);
  MaterialItem tape;
  tape.kind = MaterialKind::tape;
  tape.metres = outcome.tapeLayers * outcome.largestMeanTurn / 1000 * 1.1;
  addMaterial(design, tape);
  addFuse(design, design.fuses.primary);
  for (int j = 0; j < plan.count; ++j) {
    const SecondaryFigures& figures = design.secondaries[static_cast<std::size_t>(j)];
    addFuse(design, figures.fuse);
    if (plan.secondaries[static_cast<std::size_t>(j)].halfLoad) addFuse(design, figures.fuse);
  }

  bool thick = design.primary.wire.diameter > 2.5;
  bool fine = design.primary.wire.diameter < 0.10;
  bool many = design.primary.wire.strands > 4;
  for (int j = 0; j < plan.count; ++j) {
    const WireFigures& wire = design.secondaries[static_cast<std::size_t>(j)].wire;
    thick = thick || wire.diameter > 2.5;
    fine = fine || wire.diameter < 0.10;
    many = many || wire.strands > 4;
  }
  design.screensPrimaryTurns = screensTurns(request);
  const double use = design.window.use;
  design.warnings = 0;
  setWarning(design, DesignWarning::windowTight, use > kMostUse && use <= kFullWindow);
  setWarning(design, DesignWarning::windowOverfull, use > kFullWindow);
  setWarning(design, DesignWarning::hot,
             !fitsUnder(design.losses.windingTemperature, plan.classLimit));
  setWarning(design, DesignWarning::noFit, noFit);
  setWarning(design, DesignWarning::lowOutput, lowOutput);
  setWarning(design, DesignWarning::highOutput, highOutput);
  setWarning(design, DesignWarning::hazardousSecondary, !safe);
  setWarning(design, DesignWarning::mainsPrimary, vp > 50);
  setWarning(design, DesignWarning::capacitorOverRange, capacitorOverRange);
  setWarning(design, DesignWarning::thickWire, thick);
  setWarning(design, DesignWarning::fineWire, fine);
  setWarning(design, DesignWarning::highFlux, 1.1 * design.core.fluxDensity > 1.5);
  setWarning(design, DesignWarning::manyStrands, many);
  if (design.screensPrimaryTurns) {
    const double screens = *design.screensPrimaryTurns;
    setWarning(design, DesignWarning::screensDiffer,
               std::fabs(design.primary.turns - screens) > 0.05 * screens);
  }
}

// The first in list order wins on equal figures: a later lamination must be
// strictly better.
struct Fallback {
  bool found = false;
  double figure = 0;
  PassOutcome outcome;
};

void offer(Fallback& fallback, WindingDesign& kept, double figure, const WindingDesign& design,
           const PassOutcome& outcome, int lamination) {
  if (fallback.found && (figure > fallback.figure ||
                         (figure == fallback.figure && lamination > kept.core.lamination))) {
    return;
  }
  fallback.found = true;
  fallback.figure = figure;
  fallback.outcome = outcome;
  kept = design;
}

bool meetsLimits(const WindingDesign& design, double classLimit) {
  return design.window.use <= kMostUse && fitsUnder(design.losses.windingTemperature, classLimit);
}

Refusal refuse(const char* english) { return Refusal{translate(english)}; }

Refusal refuseSecondary(const char* english, int secondary) {
  return Refusal{translate(english, {std::to_string(secondary + 1)})};
}

}  // namespace

Result<WindingDesign> designWinding(const WindingRequest& request) {
  if (request.secondaryCount < 1 || request.secondaryCount > kMaxSecondaries) {
    return refuse("secondaries: give 1 to 8 secondaries");
  }
  const int asked = request.lamination;
  if (asked != kAutoLamination && (asked < 0 || asked >= static_cast<int>(kLaminations.size()))) {
    return refuse("lamination: not a lamination of the list");
  }
  for (int j = 0; j < request.secondaryCount; ++j) {
    const SecondaryRequest& secondary = request.secondaries[static_cast<std::size_t>(j)];
    if ((secondary.load == LoadKind::fullWave || secondary.load == LoadKind::dualRail) &&
        !secondary.centreTap) {
      return refuseSecondary("load: secondary {1} needs a centre tap for its rectifier", j);
    }
  }
  for (int j = 0; j < request.secondaryCount; ++j) {
    const SecondaryRequest& secondary = request.secondaries[static_cast<std::size_t>(j)];
    if (secondary.load != LoadKind::ac && secondary.volts < 2) {
      return refuseSecondary(
          "volts: secondary {1} feeds a rectifier and needs at least 2 V (each half)", j);
    }
  }

  Plan plan;
  plan.request = &request;
  plan.count = request.secondaryCount;
  double largestWhole = 0;
  for (int j = 0; j < plan.count; ++j) {
    const auto at = static_cast<std::size_t>(j);
    plan.secondaries[at] = planSecondary(request.secondaries[at], request.currentDensity);
    const SecondaryPlan& secondary = plan.secondaries[at];
    largestWhole = std::max(largestWhole, secondary.wholeVolts);
    plan.power += secondary.loadWindings * secondary.targetVolts * secondary.loadCurrent;
  }
  plan.workingVoltage = request.primary + largestWhole;
  plan.band = bandIndex(plan.workingVoltage);
  if (plan.band < 0) {
    return refuse(
        "primary: the mains and the secondaries together pass 1000 V, more than "
        "any insulation band holds");
  }
  const double power = plan.power;
  plan.efficiency = power < 50 ? 75 : power < 75 ? 85 : power < 500 ? 90 : 95;
  plan.requiredSection = 1.2 * std::sqrt(power * 100 / plan.efficiency);
  plan.classLimit = kClassLimits[static_cast<std::size_t>(request.thermalClass)];

  bool anyStack = false;
  for (const Lamination& lamination : kLaminations) {
    anyStack = anyStack || stackFor(lamination.tongue, plan.requiredSection) > 0;
  }
  if (!anyStack) {
    return refuse("secondaries: more power than the largest lamination of the list carries");
  }
  const int first = asked == kAutoLamination ? 0 : asked;
  const int last = asked == kAutoLamination ? static_cast<int>(kLaminations.size()) - 1 : asked;
  if (asked != kAutoLamination &&
      stackFor(kLaminations[static_cast<std::size_t>(asked)].tongue, plan.requiredSection) == 0) {
    return refuse(
        "lamination: no stack of the lamination asked for gives the core section "
        "this power needs");
  }

  WindingDesign candidate;
  WindingDesign scratch;
  WindingDesign byTemperature;
  WindingDesign byUse;
  Fallback coolest;
  Fallback emptiest;
  std::array<bool, kLaminations.size()> passedOver{};
  const auto consider = [&](int lamination, const Core& core) -> bool {
    const Working working = workLamination(plan, core, candidate, scratch);
    if (!working.usable) return false;
    if (meetsLimits(candidate, plan.classLimit)) {
      finishDesign(plan, working.outcome, false, candidate);
      return true;
    }
    if (candidate.window.use <= kFullWindow) {
      offer(coolest, byTemperature, candidate.losses.windingTemperature, candidate, working.outcome,
            lamination);
    }
    offer(emptiest, byUse, candidate.window.use, candidate, working.outcome, lamination);
    return false;
  };
  // A lamination whose copper alone takes more than the limit cannot be the
  // first to meet both limits; it is worked only if no lamination does.
  for (int lamination = first; lamination <= last; ++lamination) {
    const auto at = static_cast<std::size_t>(lamination);
    const double stack = stackFor(kLaminations[at].tongue, plan.requiredSection);
    if (stack == 0) continue;
    const Core core = makeCore(plan, lamination, stack);
    if (leastUse(plan, core) > kMostUse) {
      passedOver[at] = true;
      continue;
    }
    if (consider(lamination, core)) return candidate;
  }
  for (int lamination = first; lamination <= last; ++lamination) {
    const auto at = static_cast<std::size_t>(lamination);
    if (!passedOver[at]) continue;
    const Core core =
        makeCore(plan, lamination, stackFor(kLaminations[at].tongue, plan.requiredSection));
    if (consider(lamination, core)) return candidate;
  }
  if (coolest.found) {
    finishDesign(plan, coolest.outcome, true, byTemperature);
    return byTemperature;
  }
  if (emptiest.found) {
    finishDesign(plan, emptiest.outcome, true, byUse);
    return byUse;
  }
  return refuse("lamination: no lamination of the list can wind these windings");
}

}  // namespace dalmoret
