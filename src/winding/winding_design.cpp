// SPDX-License-Identifier: MIT
#include "winding/winding_design.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "design/design_values.hpp"
#include "runtime/decimal_scaling.hpp"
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

// The smallest whole number at least x, x taken 1e-9 lower. Through a
// 64-bit whole number where x fits one (the library's ceil is a call on
// machines without a rounding instruction; this runs in every pass).
double ceilWhole(double x) {
  const double lowered = x - kAllowance;
  if (!(std::fabs(lowered) < 9e18)) return std::ceil(lowered);
  const auto whole = static_cast<double>(static_cast<std::int64_t>(lowered));
  return whole < lowered ? whole + 1 : whole;
}

// x <= a table value, and x >= one, with the allowance.
bool fitsUnder(double x, double tableValue) { return x <= tableValue * (1 + kAllowance); }
bool reaches(double x, double tableValue) { return x >= tableValue * (1 - kAllowance); }

// The index of the first value of an ascending table at least x; -1 when
// none is.
template <std::size_t size>
int firstAtLeast(const std::array<double, size>& table, double x) {
  const auto found = std::partition_point(table.begin(), table.end(),
                                          [x](double value) { return !fitsUnder(x, value); });
  return found == table.end() ? -1 : static_cast<int>(found - table.begin());
}

int bandIndex(double volts) {
  for (std::size_t i = 0; i < kInsulationBands.size(); ++i) {
    if (fitsUnder(volts, kInsulationBands[i].volts)) return static_cast<int>(i);
  }
  return -1;
}

struct Wire {
  std::size_t size = 0;  // of kWireSizes
  double requiredDiameter = 0;
  double strand = 0;
  int strands = 1;
  double overall = 0;
};

// Each R40 size's overall diameter with its enamel, worked out once: up to
// 1 mm the grade's build grows as the 0.56th power of the size, above it
// linearly.
const std::array<double, kWireSizes.size()>& overallDiameters() {
  static const std::array<double, kWireSizes.size()> diameters = [] {
    std::array<double, kWireSizes.size()> table{};
    for (std::size_t size = 0; size < kWireSizes.size(); ++size) {
      const double s = kWireSizes[size];
      table[size] = s <= 1 ? s + 0.062 * std::pow(s, 0.56) : s + 0.062 + 0.0115 * (s - 1);
    }
    return table;
  }();
  return diameters;
}

// Where firstAtLeast(kWireSizes, x) starts looking, by the top bits of x:
// its exponent and the first six bits of its mantissa, a bucket narrower
// than the series' steps. A positive double's bits grow with its value, so
// the first size at least the bucket's lowest value is at or before the one
// any value of the bucket finds. Diameters from 2^-8 to 2^4 mm have buckets;
// the rest start at either end.
constexpr int kBucketShift = 46;
constexpr std::uint64_t kLowestBucket = 0x3F7ULL << 6;  // 2^-8
constexpr std::uint64_t kBucketCount = 12ULL << 6;      // to 2^4

double lowestOfBucket(std::uint64_t bucket) {
  const std::uint64_t bits = (bucket + kLowestBucket) << kBucketShift;
  double x = 0;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

using WireBuckets = std::array<std::uint8_t, kBucketCount + 1>;
const WireBuckets& wireBuckets() {
  static const WireBuckets buckets = [] {
    WireBuckets table{};
    for (std::uint64_t bucket = 0; bucket < kBucketCount; ++bucket) {
      const int at = firstAtLeast(kWireSizes, lowestOfBucket(bucket));
      table[static_cast<std::size_t>(bucket)] =
          static_cast<std::uint8_t>(at < 0 ? static_cast<int>(kWireSizes.size()) : at);
    }
    // Past the buckets every size is thinner, or the value is no number.
    table[kBucketCount] = static_cast<std::uint8_t>(kWireSizes.size());
    return table;
  }();
  return buckets;
}

// firstAtLeast(kWireSizes, x) for x > 0, from its bucket on.
int firstWireSize(double x) {
  const std::uint64_t key = bitsOfDouble(x) >> kBucketShift;
  std::size_t at = 0;
  if (key >= kLowestBucket) {
    at = wireBuckets()[static_cast<std::size_t>(std::min(key - kLowestBucket, kBucketCount))];
  }
  while (at < kWireSizes.size() && !fitsUnder(x, kWireSizes[at])) ++at;
  return at == kWireSizes.size() ? -1 : static_cast<int>(at);
}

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
  // One strand is the wanted diameter itself (the root of 1 is 1 exactly).
  const int size = firstWireSize(strands == 1 ? wanted : wanted / std::sqrt(strands));
  const auto at = static_cast<std::size_t>(std::max(size, 0));
  wire.size = at;
  wire.strand = kWireSizes[at];
  wire.overall = overallDiameters()[at];
  return wire;
}

// The American gauges' diameters 0.127 x 92^((36 - G) / 39) mm, G from 0 to
// 40, worked out once.
const std::array<double, kLargestAwg + 1>& awgDiameters() {
  static const std::array<double, kLargestAwg + 1> diameters = [] {
    std::array<double, kLargestAwg + 1> table{};
    for (int gauge = 0; gauge <= kLargestAwg; ++gauge) {
      table[static_cast<std::size_t>(gauge)] = 0.127 * std::pow(92.0, (36.0 - gauge) / 39.0);
    }
    return table;
  }();
  return diameters;
}

// The largest gauge of a table of falling diameters whose wire is at least
// `strand` thick; none where every one is thinner.
template <std::size_t size>
std::optional<int> gaugeFor(const std::array<double, size>& diameters, double strand) {
  const auto thinner =
      std::partition_point(diameters.begin(), diameters.end(),
                           [strand](double diameter) { return fitsUnder(strand, diameter); });
  if (thinner == diameters.begin()) return std::nullopt;
  return static_cast<int>(thinner - diameters.begin()) - 1;
}

double strandArea(const Wire& wire) { return wire.strands * kPi * wire.strand * wire.strand / 4; }

// The steel's figure at flux density b, linear between the table's points;
// below its first point that point's value times (b / 0.5)^2 for the losses
// (quadratic) and times b / 0.5 for the field (linear). Past the last point
// (only by the rounding allowance) the last segment goes on.
// Where a flux density lies in the steel's table, found once for its three
// columns: below the first point, or in a segment.
struct SteelPoint {
  double b = 0;
  bool below = false;
  std::size_t segment = 0;
};

SteelPoint steelPoint(double b) {
  SteelPoint point;
  point.b = b;
  const double first = kSteelFlux[0];
  if (b < first) {
    point.below = true;
    return point;
  }
  // The table's steps are 0.1 T: start at the segment b / 0.1 names and
  // put it right where that rounds past a point.
  const std::size_t lastSegment = kSteelFlux.size() - 2;
  auto segment =
      static_cast<std::size_t>(std::min(static_cast<double>(lastSegment), (b - first) * 10));
  while (segment > 0 && b <= kSteelFlux[segment]) --segment;
  while (segment < lastSegment && b > kSteelFlux[segment + 1]) ++segment;
  point.segment = segment;
  return point;
}

double steelFigure(const std::array<double, 11>& column, const SteelPoint& point,
                   bool quadraticBelow) {
  const double b = point.b;
  if (point.below) {
    const double scale = b / kSteelFlux[0];
    return column[0] * (quadraticBelow ? scale * scale : scale);
  }
  const std::size_t segment = point.segment;
  const double low = kSteelFlux[segment];
  const double high = kSteelFlux[segment + 1];
  return column[segment] + (column[segment + 1] - column[segment]) * (b - low) / (high - low);
}

double ironLossPerKg(const SteelPoint& point, int hz) {
  const double p50 = steelFigure(kSteelLoss50, point, true);
  const double p100 = steelFigure(kSteelLoss100, point, true);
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
  double hotLoading = 0;  // a loading bound past it passes the class limit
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
// secondaries' turns are known. No defaults, as for the records below: the
// search keeps one a lamination, filled only for those it tries, and
// makeCore sets every field.
struct Core {
  int lamination;
  double tongue;
  double stack;
  double netSection;  // mm²
  double turnsPerVolt;
  double primaryTurns;  // the whole primary's
  int halves;
  double flux;
  double ironMass;
  double ironLoss;
  double magnetising;
  double ironCurrent;
  double coolingArea;  // cm²
  double primaryWireCurrent;
  Wire primaryWire;
};

// The stacks the bobbins of each lamination are made for: its tongue times
// each ratio, rounded half up, worked out once.
using StackSizes = std::array<std::array<double, kStackRatios.size()>, kLaminations.size()>;
const StackSizes& stackSizes() {
  static const StackSizes sizes = [] {
    StackSizes table{};
    for (std::size_t lamination = 0; lamination < kLaminations.size(); ++lamination) {
      for (std::size_t ratio = 0; ratio < kStackRatios.size(); ++ratio) {
        table[lamination][ratio] =
            std::floor(kStackRatios[ratio] * kLaminations[lamination].tongue + 0.5);
      }
    }
    return table;
  }();
  return sizes;
}

// The smallest stack the bobbins are made for that gives the required
// section; 0 when none does.
double stackFor(std::size_t lamination, double requiredSection) {
  const double needed = 100 * requiredSection / kLaminations[lamination].tongue;
  const auto& sizes = stackSizes()[lamination];
  if (!fitsUnder(needed, sizes.back())) return 0;
  for (double stack : sizes) {
    if (fitsUnder(needed, stack)) return stack;
  }
  return 0;
}

Core makeCore(const Plan& plan, int lamination, double stack) {
  const WindingRequest& request = *plan.request;
  Core core{};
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
    core.halves = 1;
    core.primaryTurns = ceilWhole(request.primary * core.turnsPerVolt);
  }
  core.flux = request.primary / (4.44 * hz * core.netSection * 1e-6 * core.primaryTurns);
  core.ironMass = 6 * a * a * stack * kStackingFactor * kSteelDensity;
  const SteelPoint point = steelPoint(core.flux);
  core.ironLoss = core.ironMass * kBuildingFactor * ironLossPerKg(point, request.hz);
  const double field = steelFigure(kSteelField, point, false);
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
  double width;   // c
  double height;  // h
  double margin;
  double wall;
  double sectionWidth;  // the width a layer may fill
  int barrierLayers;    // margins: between the primary and the secondaries
  bool split;
  int band;
};

Window makeWindow(const Core& core, const WindingRequest& request, int band) {
  const InsulationBand& row = kInsulationBands[static_cast<std::size_t>(band)];
  Window window{};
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

int turnsPerLayer(const Window& window, const Wire& wire) {
  const double fit = window.sectionWidth / (wire.strands * wire.overall);
  // Whole turns: the cast truncates, which is the floor of a number of 1 or more.
  return fit < 1 ? 0 : static_cast<int>(std::min(fit, kMostTurns));
}

// A winding in the window: its turns a layer, layers, the tape between its
// layers, its build, where it starts (from the tube's inside, the tube
// included), its mean turn, the length of one strand and its resistance at
// 20 deg C.
// No defaults: a pass's record of eight is filled only as far as it has
// secondaries, and windOne sets every field.
struct WoundWinding {
  int section;
  int turnsPerLayer;
  int layers;
  double interlayerTape;
  double build;
  double bottom;
  double meanTurn;
  double length;
  double cold;
};

// Winds one winding at `bottom`. With `interlayer` false no tape goes
// between its layers (for a bound that holds whatever its turns).
WoundWinding windOne(const Core& core, int section, int perLayer, double turns, double wholeVolts,
                     const Wire& wire, double bottom, bool interlayer) {
  WoundWinding winding{};
  winding.section = section;
  winding.turnsPerLayer = perLayer;
  winding.layers = static_cast<int>(ceilWhole(turns / perLayer));
  const double betweenLayers = 2 * perLayer * wholeVolts / turns;
  const int tapes = interlayer && betweenLayers > kInterlayerVolts ? winding.layers - 1 : 0;
  winding.interlayerTape = tapes * kTapeLayer;
  winding.build = kLayerSpread * winding.layers * wire.overall + winding.interlayerTape;
  winding.bottom = bottom;
  winding.meanTurn = 2 * (core.tongue + core.stack) + 8 * (bottom + winding.build / 2);
  winding.length = turns * winding.meanTurn / 1000;
  winding.cold = kCopperResistivity * winding.length / strandArea(wire);
  return winding;
}

int tapeLayersBetweenLayers(const WoundWinding& winding) {
  return winding.interlayerTape > 0 ? winding.layers - 1 : 0;
}

// What stays the same from pass to pass of one lamination in one band: the
// window, the primary wound from the tube, and where the secondaries begin.
struct Layout {
  Window window;
  bool roomy;  // every winding has room for a turn a layer
  int halves;
  std::array<WoundWinding, 2> primary;
  double primaryCold;     // both halves in series, at 20 deg C
  double primaryCopper;   // turns x copper section, both halves
  double primaryTop;      // the primary's section up to its last winding
  double secondaryStart;  // the first secondary's bottom
  int primaryTapeLayers;  // the primary's own, between its halves, the barrier
  double primaryLongestTurn;
  std::array<int, kMaxSecondaries> turnsPerLayer;
};

Layout makeLayout(const Plan& plan, const Core& core, int band) {
  const WindingRequest& request = *plan.request;
  Layout layout{};
  layout.window = makeWindow(core, request, band);
  const Window& window = layout.window;
  const int perLayer = turnsPerLayer(window, core.primaryWire);
  if (perLayer == 0) return layout;
  for (int j = 0; j < plan.count; ++j) {
    const auto at = static_cast<std::size_t>(j);
    layout.turnsPerLayer[at] = turnsPerLayer(window, plan.secondaries[at].wire);
    if (layout.turnsPerLayer[at] == 0) return layout;
  }
  layout.roomy = true;
  layout.halves = core.halves;
  const double halfTurns = core.primaryTurns / core.halves;
  const double halfVolts = request.primary / core.halves;
  double height = kTube;
  for (std::size_t half = 0; half < static_cast<std::size_t>(core.halves); ++half) {
    if (half > 0) {
      height += kTapeLayer;
      ++layout.primaryTapeLayers;
    }
    const WoundWinding winding =
        windOne(core, 0, perLayer, halfTurns, halfVolts, core.primaryWire, height, true);
    layout.primary[half] = winding;
    height += winding.build;
    layout.primaryCold += winding.cold;
    layout.primaryCopper += halfTurns * strandArea(core.primaryWire);
    layout.primaryTapeLayers += tapeLayersBetweenLayers(winding);
    layout.primaryLongestTurn = std::max(layout.primaryLongestTurn, winding.meanTurn);
  }
  layout.primaryTop = height;
  if (window.split) {
    layout.secondaryStart = kTube;
  } else {
    layout.secondaryStart = height + window.barrierLayers * kTapeLayer;
    layout.primaryTapeLayers += window.barrierLayers;
  }
  return layout;
}

struct Wound {
  std::array<WoundWinding, kMaxSecondaries> secondaries;
  double fullerBuild = 0;
  double use = 0;
  int tapeLayers = 0;  // every layer of tape in the window
  double largestMeanTurn = 0;
};

// Winds the secondaries of whole turns `turns` over the layout's primary,
// each on the one below it in their section.
void windSecondaries(const Plan& plan, const Core& core, const Layout& layout,
                     const std::array<double, kMaxSecondaries>& turns, bool interlayer,
                     Wound& wound) {
  const int section = layout.window.split ? 1 : 0;
  double height = layout.secondaryStart;
  wound.tapeLayers = layout.primaryTapeLayers;
  wound.largestMeanTurn = layout.primaryLongestTurn;
  for (int j = 0; j < plan.count; ++j) {
    const auto at = static_cast<std::size_t>(j);
    if (j > 0) {
      height += kTapeLayer;
      ++wound.tapeLayers;
    }
    const SecondaryPlan& secondary = plan.secondaries[at];
    WoundWinding& winding = wound.secondaries[at];
    winding = windOne(core, section, layout.turnsPerLayer[at], turns[at], secondary.wholeVolts,
                      secondary.wire, height, interlayer);
    height += winding.build;
    wound.tapeLayers += tapeLayersBetweenLayers(winding);
    wound.largestMeanTurn = std::max(wound.largestMeanTurn, winding.meanTurn);
  }
  const double outer = kOuterWraps * kTapeLayer;
  if (layout.window.split) {
    wound.fullerBuild = std::max(layout.primaryTop + outer, height + outer);
    wound.tapeLayers += 2 * kOuterWraps;
  } else {
    wound.fullerBuild = height + outer;
    wound.tapeLayers += kOuterWraps;
  }
  wound.use = 100 * wound.fullerBuild / layout.window.width;
}

// Each R40 size's gauges, worked out once.
struct WireGauges {
  std::optional<int> awg;
  std::optional<int> swg;
};
const std::array<WireGauges, kWireSizes.size()>& wireGauges() {
  static const std::array<WireGauges, kWireSizes.size()> gauges = [] {
    std::array<WireGauges, kWireSizes.size()> table{};
    for (std::size_t size = 0; size < kWireSizes.size(); ++size) {
      table[size] = {gaugeFor(awgDiameters(), kWireSizes[size]),
                     gaugeFor(kSwgDiameters, kWireSizes[size])};
    }
    return table;
  }();
  return gauges;
}

void copyWire(const Wire& wire, WireFigures& figures) {
  figures.requiredDiameter = wire.requiredDiameter;
  figures.diameter = wire.strand;
  figures.strands = wire.strands;
  figures.overallDiameter = wire.overall;
  const WireGauges& gauges = wireGauges()[wire.size];
  figures.awg = gauges.awg;
  figures.swg = gauges.swg;
}

void copyWinding(const WoundWinding& winding, double warmFactor, WireFigures& figures) {
  figures.turnsPerLayer = winding.turnsPerLayer;
  figures.layers = winding.layers;
  figures.interlayerTape = winding.interlayerTape;
  figures.meanTurn = winding.meanTurn;
  figures.length = winding.length;
  figures.resistance20 = winding.cold;
  figures.resistanceWarm = winding.cold * warmFactor;
}

WindingPlace placeOf(const WoundWinding& winding) {
  return WindingPlace{winding.section, winding.bottom, winding.build};
}

struct PassOutcome {
  bool positive = false;  // every secondary's full-load voltage above 0
  double miss = 0;        // the largest |V / Vt - 1|
  double wholeNoLoadMax = 0;
  int tapeLayers = 0;
  double largestMeanTurn = 0;
  double use = 0;
  double loading = 0;  // the losses, copper and iron, per cm² of the cooling area
  // The rise and the temperature, worked out from the loading only where
  // they are needed (settleHeat).
  double rise = 0;
  double temperature = 0;
  std::array<double, kMaxSecondaries> fullLoad{};  // per half for a centre tap
};

double riseOf(double loading) { return 450 * std::pow(loading, 0.826); }

void settleHeat(PassOutcome& outcome, double ambient) {
  outcome.rise = riseOf(outcome.loading);
  outcome.temperature = ambient + outcome.rise;
}

// What a pass works out on its way to its outcome, for writing every figure
// of the answer's pass.
struct PassDetail {
  double warmFactor;
  double rp20;
  double rp;
  double np;
  double vp;
  double output;
  double copper;
  double primaryCurrent;
  double copperArea;
  std::array<double, kMaxSecondaries> noLoad;  // per load winding, set as far as the count
  std::array<double, kMaxSecondaries> fullLoad;
};

void writeCore(const Plan& plan, const Core& core, WindingDesign& design) {
  design.core.lamination = core.lamination;
  design.core.tongue = core.tongue;
  design.core.stack = core.stack;
  design.core.pieces =
      static_cast<int>(ceilWhole(kStackingFactor * core.stack / kLaminationThickness));
  design.core.ironMass = core.ironMass;
  design.core.section = core.tongue * core.stack / 100;
  design.core.requiredSection = plan.requiredSection;
  design.core.fluxDensity = core.flux;
  design.core.turnsPerVolt = core.turnsPerVolt;
}

void writePrimary(const Core& core, const Layout& layout, const PassDetail& detail,
                  WindingDesign& design) {
  const double warmFactor = detail.warmFactor;
  const double rp20 = detail.rp20;
  const double rp = detail.rp;
  const double np = detail.np;
  const double primaryCurrent = detail.primaryCurrent;
  // The primary: a dual primary's halves added.
  PrimaryFigures& primary = design.primary;
  primary.turns = static_cast<int>(np);
  primary.halves = core.halves;
  primary.current = primaryCurrent;
  WireFigures& primaryWire = primary.wire;
  copyWire(core.primaryWire, primaryWire);
  copyWinding(layout.primary[0], warmFactor, primaryWire);
  primaryWire.copperMass = kCopperDensity * layout.primary[0].length * strandArea(core.primaryWire);
  if (core.halves == 2) {
    const WoundWinding& second = layout.primary[1];
    primaryWire.layers += second.layers;
    primaryWire.interlayerTape += second.interlayerTape;
    primaryWire.length += second.length;
    primaryWire.copperMass += kCopperDensity * second.length * strandArea(core.primaryWire);
  }
  primaryWire.resistance20 = rp20;
  primaryWire.resistanceWarm = rp;
  primary.place = placeOf(layout.primary[0]);
  primary.secondHalf = core.halves == 2 ? placeOf(layout.primary[1]) : WindingPlace{};
}

void writeSecondaries(const Plan& plan, const Wound& wound,
                      const std::array<double, kMaxSecondaries>& turns, const PassDetail& detail,
                      WindingDesign& design) {
  const double warmFactor = detail.warmFactor;
  const double rp20 = detail.rp20;
  const double np = detail.np;
  const std::array<double, kMaxSecondaries>& noLoad = detail.noLoad;
  const std::array<double, kMaxSecondaries>& fullLoad = detail.fullLoad;
  design.secondaryCount = plan.count;
  for (int j = 0; j < plan.count; ++j) {
    const auto at = static_cast<std::size_t>(j);
    const SecondaryPlan& secondary = plan.secondaries[at];
    const WoundWinding& winding = wound.secondaries[at];
    SecondaryFigures& figures = design.secondaries[at];
    figures.asked = secondary.asked;
    figures.turns = static_cast<int>(turns[at]);
    figures.wireCurrent = secondary.wireCurrent;
    const double halving = secondary.halfLoad ? 2 : 1;
    const double n = turns[at] / halving;
    const double r20 = winding.cold / halving;
    const double perHalf = secondary.asked.centreTap && !secondary.halfLoad ? 2 : 1;
    figures.noLoadVoltage = noLoad[at] / perHalf;
    figures.fullLoadVoltage = fullLoad[at] / perHalf;
    figures.regulation =
        fullLoad[at] > 0 ? std::optional<double>(100 * (noLoad[at] - fullLoad[at]) / fullLoad[at])
                         : std::nullopt;
    if (secondary.rectified) {
      const double diodes = secondary.asked.load == LoadKind::bridge ? 2 : 1;
      const double capacitor = kSqrt2 * noLoad[at] - kDiodeDrop * diodes;
      figures.capacitorVoltage = capacitor;
      const int rating = firstAtLeast(kCapacitorRatings, kCapacitorRoom * capacitor);
      figures.capacitorRating =
          rating < 0 ? std::nullopt
                     : std::optional<double>(kCapacitorRatings[static_cast<std::size_t>(rating)]);
      figures.capacitorRipple = 1.5 * secondary.asked.amps;
      figures.diodeCurrent = secondary.asked.amps;
      figures.diodeReverseVoltage =
          secondary.halfLoad ? 1.25 * 2 * kSqrt2 * noLoad[at] : 1.25 * kSqrt2 * noLoad[at];
    } else {
      figures.capacitorVoltage.reset();
      figures.capacitorRating.reset();
      figures.capacitorRipple.reset();
      figures.diodeCurrent.reset();
      figures.diodeReverseVoltage.reset();
    }
    figures.shortCircuitCurrent = noLoad[at] / (r20 + (n / np) * (n / np) * rp20);
    WireFigures& wire = figures.wire;
    copyWire(secondary.wire, wire);
    copyWinding(winding, warmFactor, wire);
    wire.copperMass = kCopperDensity * winding.length * strandArea(secondary.wire);
    figures.place = placeOf(winding);
  }
}

void writeWindowAndLosses(const Plan& plan, const Core& core, const Layout& layout,
                          const Wound& wound, const PassDetail& detail, WindingDesign& design) {
  const WindingRequest& request = *plan.request;
  const double vp = detail.vp;
  const double rp20 = detail.rp20;
  const double output = detail.output;
  const double copper = detail.copper;
  const double copperArea = detail.copperArea;
  const Window& window = layout.window;
  design.window.width = window.width;
  design.window.height = window.height;
  design.window.margin = window.margin;
  design.window.wall = window.wall;
  design.window.use = wound.use;
  design.window.copperFill = 100 * copperArea / (window.width * window.height);
  design.window.build = wound.fullerBuild;

  LossFigures& losses = design.losses;
  losses.copper = copper;
  losses.iron = core.ironLoss;
  losses.magnetisingCurrent = core.magnetising;
  losses.noLoadInput =
      vp * std::sqrt(core.ironCurrent * core.ironCurrent + core.magnetising * core.magnetising);
  losses.inrushPeak = kSqrt2 * vp / rp20;
  losses.inrushI2t = losses.inrushPeak * losses.inrushPeak / (4.0 * request.hz);
  losses.efficiency = output > 0
                          ? std::optional<double>(100 * output / (output + copper + core.ironLoss))
                          : std::nullopt;
  losses.classLimit = plan.classLimit;
}

// One pass: the window with the secondaries wound as `wound` (of the whole
// turns `turns`), resistances at `temperature`, voltages and losses; every
// figure but the rise and the temperature written to `out` unless it is null
// (the passes need only the outcome).
PassOutcome evaluatePass(const Plan& plan, const Core& core, const Layout& layout,
                         const Wound& wound, const std::array<double, kMaxSecondaries>& turns,
                         double temperature, WindingDesign* out) {
  const WindingRequest& request = *plan.request;
  PassOutcome outcome;
  outcome.tapeLayers = wound.tapeLayers;
  outcome.largestMeanTurn = wound.largestMeanTurn;
  outcome.use = wound.use;
  const double warmFactor = 1 + kCopperCoefficient * (temperature - 20);
  const double rp20 = layout.primaryCold;
  const double rp = rp20 * warmFactor;
  const double np = core.primaryTurns;
  const double vp = request.primary;

  double referred = 0;
  for (int j = 0; j < plan.count; ++j) {
    const SecondaryPlan& secondary = plan.secondaries[static_cast<std::size_t>(j)];
    const double n = turns[static_cast<std::size_t>(j)] / (secondary.halfLoad ? 2 : 1);
    referred += secondary.loadWindings * secondary.loadCurrent * n / np;
  }

  // Each load winding: n, r and the voltages are a half's for fullWave and
  // dualRail; the figures reported are per half for every centre tap.
  outcome.positive = true;
  double output = 0;
  double secondaryCopper = 0;
  double copperArea = layout.primaryCopper;
  // Each load winding's voltages, set only as far as there are secondaries.
  std::array<double, kMaxSecondaries> noLoad;
  std::array<double, kMaxSecondaries> fullLoad;
  for (int j = 0; j < plan.count; ++j) {
    const auto at = static_cast<std::size_t>(j);
    const SecondaryPlan& secondary = plan.secondaries[at];
    const double warm = wound.secondaries[at].cold * warmFactor;
    const double halving = secondary.halfLoad ? 2 : 1;
    const double n = turns[at] / halving;
    noLoad[at] = vp * n / np;
    fullLoad[at] = noLoad[at] - secondary.loadCurrent * (warm / halving) - n / np * rp * referred;
    outcome.positive = outcome.positive && fullLoad[at] > 0;
    outcome.miss = std::max(outcome.miss, std::fabs(fullLoad[at] / secondary.targetVolts - 1));
    outcome.wholeNoLoadMax = std::max(outcome.wholeNoLoadMax, vp * turns[at] / np);
    output += secondary.loadWindings * fullLoad[at] * secondary.loadCurrent;
    secondaryCopper += secondary.wireCurrent * secondary.wireCurrent * warm;
    copperArea += turns[at] * strandArea(secondary.wire);
    const double perHalf = secondary.asked.centreTap && !secondary.halfLoad ? 2 : 1;
    outcome.fullLoad[at] = fullLoad[at] / perHalf;
  }
  const double active = referred + core.ironCurrent;
  const double primaryCurrent = std::sqrt(active * active + core.magnetising * core.magnetising);
  const double copper = primaryCurrent * primaryCurrent * rp + secondaryCopper;
  outcome.loading = (copper + core.ironLoss) / core.coolingArea;
  if (out == nullptr) return outcome;
  const PassDetail detail{warmFactor, rp20,           rp,         np,     vp,      output,
                          copper,     primaryCurrent, copperArea, noLoad, fullLoad};
  writeCore(plan, core, *out);
  writePrimary(core, layout, detail, *out);
  writeSecondaries(plan, wound, turns, detail, *out);
  writeWindowAndLosses(plan, core, layout, wound, detail, *out);
  return outcome;
}

// A lamination's working: the pass reported, as the design needs it to be
// worked once more into the answer.
struct Working {
  bool usable = false;
  int band = 0;
  int pass = 0;
  double temperature = 0;  // of the pass's resistances
  double workingVoltage = 0;
  std::array<double, kMaxSecondaries> turns{};
  PassOutcome outcome;
};

// The first pass's whole turns of each secondary.
std::array<double, kMaxSecondaries> firstTurns(const Plan& plan, const Core& core, double scale) {
  std::array<double, kMaxSecondaries> turns{};
  for (int j = 0; j < plan.count; ++j) {
    const SecondaryPlan& secondary = plan.secondaries[static_cast<std::size_t>(j)];
    const double unit = ceilWhole(secondary.asked.volts * core.turnsPerVolt * scale);
    turns[static_cast<std::size_t>(j)] = secondary.asked.centreTap ? 2 * unit : unit;
  }
  return turns;
}

// Sections 5 to 10 for one lamination and band: the passes, and the one
// reported.
Working workPasses(const Plan& plan, const Core& core, const Layout& layout, int band) {
  const WindingRequest& request = *plan.request;
  Working working;
  if (!layout.roomy) return working;
  std::array<double, kMaxSecondaries> turns = firstTurns(plan, core, 1);
  double temperature = request.ambient + kFirstPassRise;
  Wound wound;
  PassOutcome previous;
  for (int pass = 1;; ++pass) {
    bool changed = true;
    if (pass > 1) {
      changed = false;
      for (int j = 0; j < plan.count; ++j) {
        const auto at = static_cast<std::size_t>(j);
        const SecondaryPlan& secondary = plan.secondaries[at];
        const double per = secondary.asked.centreTap ? 2 : 1;
        const double corrected =
            per * ceilWhole(turns[at] / per * secondary.asked.volts / previous.fullLoad[at]);
        if (!(corrected <= kMostTurns)) return Working{};
        changed = changed || corrected != turns[at];
        turns[at] = corrected;
      }
    }
    // Turns that did not change are wound as they were.
    if (changed) windSecondaries(plan, core, layout, turns, true, wound);
    previous = evaluatePass(plan, core, layout, wound, turns, temperature, nullptr);
    if (!previous.positive) return Working{};
    const bool reported = pass == 1 || previous.miss < working.outcome.miss;
    const bool last = pass == kLastPass || !changed;
    // The last pass's heat matters only where it is the one reported.
    if (reported || !last) settleHeat(previous, request.ambient);
    if (reported) {
      working.pass = pass;
      working.temperature = temperature;
      working.turns = turns;
      working.outcome = previous;
    }
    if (last) break;
    temperature = request.ambient + previous.rise;
  }
  working.usable = true;
  working.band = band;
  return working;
}

// A lamination worked with the request's band (its layout given), and again
// with a higher band where its no-load voltages reach one.
Working workLamination(const Plan& plan, const Core& core, const Layout& layout) {
  Working working = workPasses(plan, core, layout, plan.band);
  if (!working.usable) return working;
  const double reached = plan.request->primary + working.outcome.wholeNoLoadMax;
  const int band = bandIndex(reached);
  if (band > plan.band) {
    working = workPasses(plan, core, makeLayout(plan, core, band), band);
    working.workingVoltage = reached;
  } else {
    working.workingVoltage = plan.workingVoltage;
  }
  return working;
}

// Lower bounds of a lamination's window use and loading (and so of its
// winding temperature, which grows with the loading), for
// passing over laminations that cannot be chosen. The secondaries' turns
// never fall below those of the first pass (a correction divides by a
// full-load voltage below the no-load one); fewer turns may need tape
// between layers that more do not, so none is counted for them; the
// request's band is the narrowest a lamination is worked with; the windings
// are never cooler than the air around them, and their copper no shorter
// than with those turns. The bounds are lowered a little more, so that rounding
// cannot lift them past the figures they bound.
struct Bounds {
  double use;
  double loading;
};

// A loading above which the windings pass `temperature` for certain: the
// loading of that rise, taken a little higher so that neither the rounding
// of the power nor that of a bound can put a cooler lamination past it.
double loadingPast(double temperature, double ambient) {
  const double rise = temperature - ambient;
  if (!(rise > 0)) return 0;  // every loading warms the windings above the air
  return std::pow(rise / 450, 1 / 0.826) * (1 + 1e-9);
}

Bounds lowerBounds(const Plan& plan, const Core& core, const Layout& layout) {
  const WindingRequest& request = *plan.request;
  // A little below the first pass's counts, for the allowance of the
  // primary's rounding.
  const std::array<double, kMaxSecondaries> turns = firstTurns(plan, core, 1 - 1e-7);
  double referred = 0;
  for (int j = 0; j < plan.count; ++j) {
    const SecondaryPlan& secondary = plan.secondaries[static_cast<std::size_t>(j)];
    const double n = turns[static_cast<std::size_t>(j)] / (secondary.halfLoad ? 2 : 1);
    referred += secondary.loadWindings * secondary.loadCurrent * n / core.primaryTurns;
  }
  Wound wound;
  windSecondaries(plan, core, layout, turns, false, wound);
  Bounds bounds{};
  bounds.use = wound.use * (1 - 1e-12);
  const double active = referred + core.ironCurrent;
  const double current = std::sqrt(active * active + core.magnetising * core.magnetising);
  // The copper's losses at 20 deg C, which at T grow by 1 + alpha (T - 20).
  double copper = current * current * layout.primaryCold;
  for (int j = 0; j < plan.count; ++j) {
    const auto at = static_cast<std::size_t>(j);
    const double wireCurrent = plan.secondaries[at].wireCurrent;
    copper += wireCurrent * wireCurrent * wound.secondaries[at].cold;
  }
  const auto loadingAt = [&](double temperature) {
    const double warmFactor = 1 + kCopperCoefficient * (temperature - 20);
    return (copper * warmFactor + core.ironLoss) / core.coolingArea * (1 - 1e-12);
  };
  // No pass's windings are cooler than the air, so no pass's rise is below
  // that of the loading with the copper at the air's temperature. The first
  // pass's windings are 40 K above the air and each later one's its
  // predecessor's rise: each pass's windings are at least the smaller of
  // the two above the air, which bounds the loading closer.
  // A loading past that of the first pass's rise needs no power to say so.
  static const double pastFirstRise = loadingPast(kFirstPassRise, 0);
  const double coolest = loadingAt(request.ambient);
  const double leastRise = coolest > pastFirstRise ? kFirstPassRise : riseOf(coolest) * (1 - 1e-9);
  bounds.loading = loadingAt(request.ambient + std::min(kFirstPassRise, leastRise));
  return bounds;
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

// The fuses and their markings, the primary's and each secondary's, and
// whether the secondaries are safe to touch.
void fitFuses(const Plan& plan, WindingDesign& design) {
  const WindingRequest& request = *plan.request;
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
  }
}

// The insulation's figures of the band worked, and the core's of the
// primary's own voltage.
void setSafety(const WindingRequest& request, SafetyFigures& safety) {
  const InsulationBand& row = kInsulationBands[static_cast<std::size_t>(bandIndex(safety.band))];
  const auto group = static_cast<std::size_t>(request.materialGroup);
  safety.creepage = row.creepage[group];
  safety.clearance = row.clearance;
  safety.insulationThinLayers = row.thinLayers;
  safety.insulationSolid = row.solid;
  safety.testVoltage = row.testVolts;
  const InsulationBand& core =
      kInsulationBands[static_cast<std::size_t>(bandIndex(request.primary))];
  safety.coreCreepage = core.basicCreepage[group];
  safety.coreClearance = core.basicClearance;
  safety.coreTestVoltage = core.basicTestVolts;
}

// The materials: wires by diameter from the primary outwards, the core,
// the tape, the fuses fitted.
void listMaterials(const Plan& plan, const PassOutcome& outcome, WindingDesign& design) {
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
}

// The warnings of the finished design.
void setWarnings(const Plan& plan, bool noFit, WindingDesign& design) {
  bool capacitorOverRange = false;
  bool lowOutput = false;
  bool highOutput = false;
  bool safe = true;
  for (int j = 0; j < plan.count; ++j) {
    const auto at = static_cast<std::size_t>(j);
    const SecondaryPlan& secondary = plan.secondaries[at];
    const SecondaryFigures& figures = design.secondaries[at];
    capacitorOverRange = capacitorOverRange || (secondary.rectified && !figures.capacitorRating);
    lowOutput = lowOutput || figures.fullLoadVoltage < 0.95 * secondary.asked.volts;
    highOutput = highOutput || figures.fullLoadVoltage > 1.05 * secondary.asked.volts;
    safe = safe && figures.safeToTouch;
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
  setWarning(design, DesignWarning::mainsPrimary, plan.request->primary > 50);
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

// Fuses, safety, materials and warnings of the chosen design.
void finishDesign(const Plan& plan, const PassOutcome& outcome, bool noFit, WindingDesign& design) {
  design.request = *plan.request;
  fitFuses(plan, design);
  setSafety(*plan.request, design.safety);
  listMaterials(plan, outcome, design);
  design.screensPrimaryTurns = screensTurns(*plan.request);
  setWarnings(plan, noFit, design);
}

// A lamination tried: its core, its layout in the request's band, its
// bounds, and whether they passed it over.
struct Laid {
  Core core;
  Layout layout;
  Bounds bounds;
};

// A lamination worked, for the choice.
struct Candidate {
  bool found = false;
  int lamination = 0;
  Working working;
};

// The first in list order wins on equal figures: a later lamination must be
// strictly better.
void offer(Candidate& kept, double keptFigure, double figure, int lamination,
           const Working& working) {
  if (kept.found &&
      (figure > keptFigure || (figure == keptFigure && lamination > kept.lamination))) {
    return;
  }
  kept.found = true;
  kept.lamination = lamination;
  kept.working = working;
}

bool meetsLimits(const PassOutcome& outcome, double classLimit) {
  return outcome.use <= kMostUse && fitsUnder(outcome.temperature, classLimit);
}

// The answer of the lamination chosen: its reported pass worked once more,
// with every figure, into `design`.
void answer(const Plan& plan, const Laid& laid, const Candidate& chosen, bool noFit,
            WindingDesign& design) {
  const Working& working = chosen.working;
  const Core& core = laid.core;
  // Another band's layout only where its voltages reached one.
  Layout rebanded{};
  if (working.band != plan.band) rebanded = makeLayout(plan, core, working.band);
  const Layout& layout = working.band == plan.band ? laid.layout : rebanded;
  Wound wound;
  windSecondaries(plan, core, layout, working.turns, true, wound);
  evaluatePass(plan, core, layout, wound, working.turns, working.temperature, &design);
  design.losses.rise = working.outcome.rise;
  design.losses.windingTemperature = working.outcome.temperature;
  design.pass = working.pass;
  design.safety.band = kInsulationBands[static_cast<std::size_t>(working.band)].volts;
  design.safety.workingVoltage = working.workingVoltage;
  finishDesign(plan, working.outcome, noFit, design);
}

Refusal refuse(const char* english) { return Refusal{translate(english)}; }

Refusal refuseField(const char* field) { return Refusal{translate("{1}: out of range", {field})}; }

Refusal refuseSecondary(const char* english, int secondary) {
  return Refusal{translate(english, {std::to_string(secondary + 1)})};
}

// The loading past which a winding passes its class limit in air at
// `ambient`; for the usual 40 deg C from a table worked out once.
constexpr double kUsualAmbient = 40;
double hotLoading(ThermalClass thermalClass, double ambient) {
  const auto limitAt = [](std::size_t at) { return kClassLimits[at] * (1 + kAllowance); };
  static const std::array<double, kClassLimits.size()> usual = [&limitAt] {
    std::array<double, kClassLimits.size()> table{};
    for (std::size_t at = 0; at < table.size(); ++at) {
      table[at] = loadingPast(limitAt(at), kUsualAmbient);
    }
    return table;
  }();
  const auto at = static_cast<std::size_t>(thermalClass);
  return ambient == kUsualAmbient ? usual[at] : loadingPast(limitAt(at), ambient);
}

// What the readers let through that this design cannot take: a field past
// its range (or not a number, which the whole-number casts cannot take), a
// rectifier without its centre tap, a rectified secondary of too few volts.
std::optional<Refusal> refusalOf(const WindingRequest& request) {
  if (request.secondaryCount < 1 || request.secondaryCount > kMaxSecondaries) {
    return refuse("secondaries: give 1 to 8 secondaries");
  }
  const auto outside = [](double value, const FieldRange& range) {
    return !(value >= range.lowest && value <= range.highest);
  };
  if (outside(request.primary, kPrimaryRange)) return refuseField("primary");
  if (request.hz != 50 && request.hz != 60) return refuseField("hz");
  for (int j = 0; j < request.secondaryCount; ++j) {
    const SecondaryRequest& secondary = request.secondaries[static_cast<std::size_t>(j)];
    if (outside(secondary.volts, kVoltsRange)) return refuseField("volts");
    if (outside(secondary.amps, kAmpsRange)) return refuseField("amps");
  }
  if (outside(request.flux, kFluxRange)) return refuseField("flux");
  if (outside(request.currentDensity, kCurrentDensityRange)) return refuseField("currentDensity");
  if (outside(request.ambient, kAmbientRange)) return refuseField("ambient");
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
  return std::nullopt;
}

// The secondaries as the transformer sees them, the power, the band and the
// section; refused where no band holds the working voltage.
std::optional<Refusal> makePlan(const WindingRequest& request, Plan& plan) {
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
  plan.hotLoading = hotLoading(request.thermalClass, request.ambient);
  return std::nullopt;
}

// Each lamination's stack (0 where none is enough); refused where none of
// the list has one, or the lamination asked for has none.
using Stacks = std::array<double, kLaminations.size()>;
std::optional<Refusal> findStacks(const Plan& plan, Stacks& stacks) {
  bool anyStack = false;
  for (std::size_t at = 0; at < kLaminations.size(); ++at) {
    stacks[at] = stackFor(at, plan.requiredSection);
    anyStack = anyStack || stacks[at] > 0;
  }
  if (!anyStack) {
    return refuse("secondaries: more power than the largest lamination of the list carries");
  }
  const int asked = plan.request->lamination;
  if (asked != kAutoLamination && stacks[static_cast<std::size_t>(asked)] == 0) {
    return refuse(
        "lamination: no stack of the lamination asked for gives the core section "
        "this power needs");
  }
  return std::nullopt;
}

// The choice among the laminations tried: the first that meets both limits,
// or else the coolest of those the window holds, or else the emptiest; and
// the laminations passed over by their bounds, which only the fallback works.
struct Choice {
  Candidate fit;
  Candidate coolest;
  Candidate emptiest;
  // Set only for the laminations tried.
  std::array<Laid, kLaminations.size()> laid;
  std::array<bool, kLaminations.size()> passedOver{};
};

// Works a lamination; true when it meets both limits, which makes it the
// design. Otherwise it is offered as the coolest and the emptiest.
bool consider(const Plan& plan, const Laid& laid, Choice& choice) {
  const Working working = workLamination(plan, laid.core, laid.layout);
  if (!working.usable) return false;
  const int lamination = laid.core.lamination;
  if (meetsLimits(working.outcome, plan.classLimit)) {
    choice.fit = Candidate{true, lamination, working};
    return true;
  }
  if (working.outcome.use <= kFullWindow) {
    offer(choice.coolest, choice.coolest.working.outcome.temperature, working.outcome.temperature,
          lamination, working);
  }
  offer(choice.emptiest, choice.emptiest.working.outcome.use, working.outcome.use, lamination,
        working);
  return false;
}

// The laminations to try, in the list's order: every one, or the one asked.
struct Tried {
  int first = 0;
  int last = 0;
};
Tried triedOf(const WindingRequest& request) {
  if (request.lamination == kAutoLamination) return {0, static_cast<int>(kLaminations.size()) - 1};
  return {request.lamination, request.lamination};
}

// The first lamination, in the list's order, that meets both limits; true
// when one does. A lamination whose bounds pass a limit cannot be it: it is
// passed over, to be worked only if none does.
bool findFirstFit(const Plan& plan, const Stacks& stacks, Choice& choice) {
  const Tried tried = triedOf(*plan.request);
  for (int lamination = tried.first; lamination <= tried.last; ++lamination) {
    const auto at = static_cast<std::size_t>(lamination);
    if (stacks[at] == 0) continue;
    Laid& laid = choice.laid[at];
    laid.core = makeCore(plan, lamination, stacks[at]);
    laid.layout = makeLayout(plan, laid.core, plan.band);
    if (!laid.layout.roomy) continue;
    laid.bounds = lowerBounds(plan, laid.core, laid.layout);
    if (laid.bounds.use > kMostUse || laid.bounds.loading > plan.hotLoading) {
      choice.passedOver[at] = true;
      continue;
    }
    if (consider(plan, laid, choice)) return true;
  }
  return false;
}

// The laminations passed over, the lowest loading bound first, so that the
// rest are soon passed over again: the order does not change the choice,
// whose ties go to the first in the list.
struct Waiting {
  std::array<int, kLaminations.size()> laminations{};
  int count = 0;
};
Waiting coolestFirst(const Plan& plan, const Choice& choice) {
  const Tried tried = triedOf(*plan.request);
  Waiting waiting;
  const auto loadingOf = [&choice](int lamination) {
    return choice.laid[static_cast<std::size_t>(lamination)].bounds.loading;
  };
  for (int lamination = tried.first; lamination <= tried.last; ++lamination) {
    if (!choice.passedOver[static_cast<std::size_t>(lamination)]) continue;
    int place = waiting.count++;
    const double loading = loadingOf(lamination);
    for (; place > 0; --place) {
      const int before = waiting.laminations[static_cast<std::size_t>(place - 1)];
      if (loadingOf(before) <= loading) break;
      waiting.laminations[static_cast<std::size_t>(place)] = before;
    }
    waiting.laminations[static_cast<std::size_t>(place)] = lamination;
  }
  return waiting;
}

// The fallback's choice among every usable lamination: the passed-over ones
// are worked where their bounds let them be the coolest of those the window
// holds, or, while none is, the emptiest.
void workPassedOver(const Plan& plan, Choice& choice) {
  const Waiting waiting = coolestFirst(plan, choice);
  // The loading past the coolest one's temperature, worked out again only
  // when another lamination has become the coolest.
  double pastCoolestOf = std::numeric_limits<double>::quiet_NaN();
  double pastCoolest = 0;
  for (int index = 0; index < waiting.count; ++index) {
    const int lamination = waiting.laminations[static_cast<std::size_t>(index)];
    const auto at = static_cast<std::size_t>(lamination);
    const Laid& laid = choice.laid[at];
    const Bounds& bounds = laid.bounds;
    bool skip = false;
    if (choice.coolest.found) {
      const double temperature = choice.coolest.working.outcome.temperature;
      if (!(temperature == pastCoolestOf)) {
        pastCoolestOf = temperature;
        pastCoolest = loadingPast(temperature, plan.request->ambient);
      }
      skip = bounds.use > kFullWindow || bounds.loading > pastCoolest;
    } else {
      skip = bounds.use > kFullWindow && choice.emptiest.found &&
             bounds.use > choice.emptiest.working.outcome.use;
    }
    if (skip) continue;
    // A passed-over lamination cannot meet both limits.
    consider(plan, laid, choice);
  }
}

}  // namespace

Result<Done> designWindingInto(const WindingRequest& request, WindingDesign& design) {
  if (std::optional<Refusal> refusal = refusalOf(request)) return std::move(*refusal);
  Plan plan;
  if (std::optional<Refusal> refusal = makePlan(request, plan)) return std::move(*refusal);
  Stacks stacks{};
  if (std::optional<Refusal> refusal = findStacks(plan, stacks)) return std::move(*refusal);
  Choice choice;
  const auto answerWith = [&](const Candidate& chosen, bool noFit) {
    answer(plan, choice.laid[static_cast<std::size_t>(chosen.lamination)], chosen, noFit, design);
  };
  if (findFirstFit(plan, stacks, choice)) {
    answerWith(choice.fit, false);
    return Done{};
  }
  workPassedOver(plan, choice);
  if (choice.coolest.found) {
    answerWith(choice.coolest, true);
  } else if (choice.emptiest.found) {
    answerWith(choice.emptiest, true);
  } else {
    return refuse("lamination: no lamination of the list can wind these windings");
  }
  return Done{};
}

namespace {

// The design of a request as a value, for designWinding to move once into
// its answer; `outcome` says whether it was refused.
WindingDesign designedOrRefused(const WindingRequest& request, Result<Done>& outcome) {
  WindingDesign design;
  outcome = designWindingInto(request, design);
  return design;
}

}  // namespace

Result<WindingDesign> designWinding(const WindingRequest& request) {
  Result<Done> outcome = Done{};
  Result<WindingDesign> designed = designedOrRefused(request, outcome);
  if (!outcome.ok()) designed = outcome.failure();
  return designed;
}

}  // namespace dalmoret
