// SPDX-License-Identifier: MIT
#include "sheet/winding_sheet.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace dalmoret {

namespace {

constexpr double kStacking = 0.95;
constexpr double kSteelKgPerMm3 = 7.65e-6;
constexpr double kCopperOhmMm2PerM = 0.017241;
constexpr double kCopperPerKelvin = 0.00393;
constexpr double kHotCelsius = 75;
constexpr double kColdCelsius = 20;
constexpr double kCopperGPerCm3 = 8.89;
constexpr double kNominalTolerance = 0.99;  // a wire may be 1 % under the required diameter
constexpr double kThickestStrandMm = 5.00;
constexpr double kThickWireMm = 2.5;
constexpr double kSaturationT = 1.5;
constexpr double kHotK = 60;
constexpr double kExtraLowV = 50;

// Nominal diameters of enamelled round wire (mm): the R40 preferred numbers
// from 0.050 to 5.00.
constexpr std::array<double, 81> kWireDiameters = {
    0.050, 0.053, 0.056, 0.060, 0.063, 0.067, 0.071, 0.075, 0.080, 0.085, 0.090, 0.095,
    0.100, 0.106, 0.112, 0.118, 0.125, 0.132, 0.140, 0.150, 0.160, 0.170, 0.180, 0.190,
    0.200, 0.212, 0.224, 0.236, 0.250, 0.265, 0.280, 0.300, 0.315, 0.335, 0.355, 0.375,
    0.400, 0.425, 0.450, 0.475, 0.500, 0.530, 0.560, 0.600, 0.630, 0.670, 0.710, 0.750,
    0.800, 0.850, 0.900, 0.950, 1.00,  1.06,  1.12,  1.18,  1.25,  1.32,  1.40,  1.50,
    1.60,  1.70,  1.80,  1.90,  2.00,  2.12,  2.24,  2.36,  2.50,  2.65,  2.80,  3.00,
    3.15,  3.35,  3.55,  3.75,  4.00,  4.25,  4.50,  4.75,  5.00,
};

// Standard wire gauge 0 to 44 (mm).
constexpr std::array<double, 45> kSwgDiameters = {
    8.230, 7.620, 7.010, 6.401, 5.893, 5.385, 4.877, 4.470, 4.064, 3.658, 3.251, 2.946,
    2.642, 2.337, 2.032, 1.829, 1.626, 1.422, 1.219, 1.016, 0.914, 0.813, 0.711, 0.610,
    0.559, 0.508, 0.457, 0.417, 0.376, 0.345, 0.315, 0.295, 0.274, 0.254, 0.234, 0.213,
    0.193, 0.173, 0.152, 0.132, 0.122, 0.112, 0.102, 0.091, 0.081,
};

constexpr int kLargestAwg = 40;

// Losses of ordinary 0.5 mm silicon steel at 50 Hz: B (T) and W/kg.
constexpr double kLossInductionT[] = {0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5};
constexpr double kLossWPerKg[] = {0.86, 1.16, 1.47, 1.82, 2.20, 2.60, 3.06, 3.57, 4.14, 4.79, 5.52};
constexpr double kLossSlopeAboveTable = 7.3;  // W/kg per T, the last segment extended
constexpr double kLossFrequencyExponent = 1.3;

// Fuse ratings (A); above 100 A there is none.
constexpr std::array<double, 36> kFuses = {0.032, 0.04,  0.05, 0.063, 0.08, 0.1, 0.125, 0.16, 0.2,
                                           0.25,  0.315, 0.4,  0.5,   0.63, 0.8, 1,     1.25, 1.6,
                                           2,     2.5,   3.15, 4,     5,    6.3, 8,     10,   12.5,
                                           16,    20,    25,   31.5,  40,   50,  63,    80,   100};

double awgDiameter(int gauge) { return 0.127 * std::pow(92.0, (36.0 - gauge) / 39.0); }

double enamelledDiameter(double diameter) {
  const double enamel =
      diameter <= 1 ? 0.062 * std::pow(diameter, 0.56) : 0.062 + 0.0115 * (diameter - 1);
  return diameter + enamel;
}

double wireArea(double diameter) { return std::numbers::pi / 4 * diameter * diameter; }

// How many of the first entries of `table` satisfy `holds`, for a predicate
// that holds up to some place and never after it; without branches on the
// values, since the sheets of a batch jump about the tables.
template <std::size_t count, typename Holds>
std::size_t leadingCount(const std::array<double, count>& table, Holds holds) {
  std::size_t base = 0;
  std::size_t length = count;
  while (length > 1) {
    const std::size_t half = length / 2;
    base += holds(table[base + half - 1]) ? half : 0;
    length -= half;
  }
  return base + (holds(table[base]) ? 1 : 0);
}

// What a table look-up counts: the entries below the key (of a rising
// table), or those not below it (of a falling one).
enum class Counted : std::uint8_t { below, notBelow };

// leadingCount for one table and one way of counting, in one step for keys
// from 2^-16 to 2^16: a key's exponent and first five bits of mantissa name
// one of 32 buckets an octave, and each bucket knows the count for the keys
// in it but for the one entry it may hold, which a single comparison
// settles. The buckets are filled by the search itself, so both agree; were
// a bucket to hold two entries, or a key to fall outside them (zero, far
// beyond the table), the search answers.
template <std::size_t count, Counted counted>
class TableLocator {
 public:
  explicit TableLocator(const std::array<double, count>& entries) : table(entries) {
    bool oneStep = true;
    for (std::size_t bucket = 0; bucket < kBuckets; ++bucket) {
      const std::uint64_t lowest = (kFirstBucket + bucket) << kBucketShift;
      const std::uint64_t highest = lowest | ((std::uint64_t{1} << kBucketShift) - 1);
      const std::size_t atLowest = search(keyOf(lowest));
      const std::size_t atHighest = search(keyOf(highest));
      const std::size_t fewest = std::min(atLowest, atHighest);
      if (std::max(atLowest, atHighest) - fewest > 1) oneStep = false;
      starts[bucket] = static_cast<std::uint8_t>(fewest);
    }
    bucketsInUse = oneStep ? kBuckets : 0;
  }

  std::size_t operator()(double key) const {
    std::uint64_t bits = 0;  // the browser's library has no std::bit_cast
    std::memcpy(&bits, &key, sizeof bits);
    const std::uint64_t bucket = (bits >> kBucketShift) - kFirstBucket;
    if (bucket >= bucketsInUse) return search(key);
    const std::size_t start = starts[static_cast<std::size_t>(bucket)];
    // A bucket above every entry starts at `count`, where nothing is left to count.
    return start + (start < count && holds(table[start], key) ? 1 : 0);
  }

 private:
  static constexpr int kBucketShift = 47;  // leaves the sign, the exponent and five bits
  static constexpr std::uint64_t kFirstBucket = std::uint64_t{1023 - 16} << 5;
  static constexpr std::size_t kBuckets = std::size_t{32} << 5;
  static_assert(count < 256, "bucket starts are bytes");

  static double keyOf(std::uint64_t bits) {
    double key = 0;
    std::memcpy(&key, &bits, sizeof key);
    return key;
  }
  static bool holds(double entry, double key) {
    if constexpr (counted == Counted::below) return entry < key;
    return entry >= key;
  }
  std::size_t search(double key) const {
    return leadingCount(table, [&](double entry) { return holds(entry, key); });
  }

  std::array<double, count> table;
  std::uint64_t bucketsInUse = 0;  // none when a bucket holds two entries: the search answers
  std::array<std::uint8_t, kBuckets> starts{};
};

// What the formulas give for the fixed sizes, and the look-ups of the
// tables, made once: the AWG diameters and each nominal wire's diameter over
// the enamel.
struct WireTables {
  std::array<double, kLargestAwg + 1> awg{};
  std::array<double, kWireDiameters.size()> overall{};
};

WireTables makeWireTables() {
  WireTables made;
  for (std::size_t gauge = 0; gauge < made.awg.size(); ++gauge) {
    made.awg[gauge] = awgDiameter(static_cast<int>(gauge));
  }
  for (std::size_t wire = 0; wire < kWireDiameters.size(); ++wire) {
    made.overall[wire] = enamelledDiameter(kWireDiameters[wire]);
  }
  return made;
}

struct Lookups {
  WireTables wires = makeWireTables();
  TableLocator<kWireDiameters.size(), Counted::below> wireBelow{kWireDiameters};
  TableLocator<kLargestAwg + 1, Counted::notBelow> awgNotBelow{wires.awg};
  TableLocator<kSwgDiameters.size(), Counted::notBelow> swgNotBelow{kSwgDiameters};
  TableLocator<kFuses.size(), Counted::below> fuseBelow{kFuses};
};

const Lookups& lookups() {
  static const Lookups made;
  return made;
}

// The smallest nominal diameter not below `least`, by its place in the
// table; `least` is at most 5.00 here.
std::size_t nominalWire(const Lookups& tables, double least) {
  return std::min(tables.wireBelow(least), kWireDiameters.size() - 1);
}

// The largest gauge whose diameter is not below `least` (the diameters fall
// as the gauge rises), none when even the thickest is thinner.
template <std::size_t count>
std::optional<double> gaugeFor(const TableLocator<count, Counted::notBelow>& notBelow,
                               double least) {
  const std::size_t thick = notBelow(least);
  if (thick == 0) return std::nullopt;
  return static_cast<double>(thick - 1);
}

// The steps below hand their figures on in small records that every step
// fills whole, and the sheet is built from them in one piece at the end: an
// empty sheet filled in afterwards is first cleared whole, a block clear that
// costs about a tenth of the sheet's time.

// The wire of one winding.
struct WireChoice {
  double sectionDiameter;  // the section's alone, which the wire-table warning uses
  double requiredDiameter;
  double strands;
  double wireDiameter;
  double overallDiameter;
  std::optional<double> awg;
  std::optional<double> swg;
};

WireChoice chooseWire(const Lookups& tables, double shownDiameter, double section) {
  const double sectionDiameter = std::sqrt(4 * section / std::numbers::pi);
  const double requiredDiameter = std::max(shownDiameter, sectionDiameter);
  const double least = kNominalTolerance * requiredDiameter;
  double strands = 1;
  if (least > kThickestStrandMm) {
    // The smallest k with least / sqrt(k) <= 5.00: start from the estimate
    // and step until the test itself agrees.
    strands = std::ceil(least / kThickestStrandMm * (least / kThickestStrandMm));
    while (least / std::sqrt(strands) > kThickestStrandMm) strands += 1;
    while (strands > 1 && least / std::sqrt(strands - 1) <= kThickestStrandMm) strands -= 1;
  }
  // One strand, the usual case, is the whole winding: sqrt(1) and x / 1 are exact.
  const double strandRequired =
      strands == 1 ? requiredDiameter : requiredDiameter / std::sqrt(strands);
  const std::size_t wire = nominalWire(tables, kNominalTolerance * strandRequired);
  return {
      .sectionDiameter = sectionDiameter,
      .requiredDiameter = requiredDiameter,
      .strands = strands,
      .wireDiameter = kWireDiameters[wire],
      .overallDiameter = tables.wires.overall[wire],
      .awg = gaugeFor(tables.awgNotBelow, kNominalTolerance * strandRequired),
      .swg = gaugeFor(tables.swgNotBelow, kNominalTolerance * strandRequired),
  };
}

// Turns per layer, layers and build across a winding width.
struct WindingLayers {
  double turnsPerLayer;
  double layers;
  double build;
};

WindingLayers layWinding(const WireChoice& wire, double turns, double widthMm) {
  const double across = wire.strands * wire.overallDiameter;
  const double turnsPerLayer = std::max(1.0, std::floor(widthMm / across));
  const double layers = std::ceil(turns / turnsPerLayer);
  return {.turnsPerLayer = turnsPerLayer, .layers = layers, .build = layers * wire.overallDiameter};
}

// Mean turn round a rectangular core of a x b with square corners at radius r,
// and what a winding of that mean turn weighs and resists.
struct WindingMeasures {
  double meanTurn;
  double length;
  double resistance20;
  double resistanceHot;
  double copperMass;
};

WindingMeasures measureWinding(const WireChoice& wire, double turns, double a, double b,
                               double radius) {
  const double meanTurn = 2 * (a + b) + 8 * radius;
  const double length = turns * meanTurn / 1000;
  const double copperArea = wire.strands * wireArea(wire.wireDiameter);
  const double resistance20 = kCopperOhmMm2PerM * length / copperArea;
  return {
      .meanTurn = meanTurn,
      .length = length,
      .resistance20 = resistance20,
      .resistanceHot = resistance20 * (1 + kCopperPerKelvin * (kHotCelsius - kColdCelsius)),
      .copperMass = kCopperGPerCm3 * length * copperArea,
  };
}

// One winding of the sheet, from what its steps worked out.
SheetWinding windingOf(double turns, const WireChoice& wire, const WindingLayers& laid,
                       const WindingMeasures& measured) {
  return {
      .turns = turns,
      .requiredDiameter = wire.requiredDiameter,
      .wireDiameter = wire.wireDiameter,
      .strands = wire.strands,
      .overallDiameter = wire.overallDiameter,
      .awg = wire.awg,
      .swg = wire.swg,
      .turnsPerLayer = laid.turnsPerLayer,
      .layers = laid.layers,
      .build = laid.build,
      .meanTurn = measured.meanTurn,
      .length = measured.length,
      .resistance20 = measured.resistance20,
      .resistanceHot = measured.resistanceHot,
      .copperMass = measured.copperMass,
  };
}

// W/kg of the steel at 50 Hz.
double steelLoss50(double induction) {
  if (induction < kLossInductionT[0]) {
    const double ratio = induction / kLossInductionT[0];
    return kLossWPerKg[0] * ratio * ratio;
  }
  constexpr std::size_t kLast = std::size(kLossInductionT) - 1;
  if (induction > kLossInductionT[kLast]) {
    return kLossWPerKg[kLast] + kLossSlopeAboveTable * (induction - kLossInductionT[kLast]);
  }
  std::size_t segment = 0;
  while (segment + 1 < kLast && induction > kLossInductionT[segment + 1]) ++segment;
  const double b0 = kLossInductionT[segment];
  const double b1 = kLossInductionT[segment + 1];
  const double p0 = kLossWPerKg[segment];
  const double p1 = kLossWPerKg[segment + 1];
  return p0 + (p1 - p0) * (induction - b0) / (b1 - b0);
}

std::optional<double> fuseFor(const Lookups& tables, double least) {
  const std::size_t below = tables.fuseBelow(least);
  if (below == kFuses.size()) return std::nullopt;
  return kFuses[below];
}

bool anyTableGap(const DesignValues& design) {
  DesignValues copy = design;
  RunStatus status;  // a finished design's look-ups raise nothing
  bool found = true;
  for (bool (*lookUp)(DesignValues&, RunStatus&) :
       {selectPrimaryPower, selectLamination, selectCoreWeight, selectBobbin, selectPrimaryWire}) {
    found = lookUp(copy, status) && found;
  }
  return !found;
}

}  // namespace

const char* warningKey(SheetWarning warning) {
  switch (warning) {
    case SheetWarning::lowOutput:
      return "lowOutput";
    case SheetWarning::windowTight:
      return "windowTight";
    case SheetWarning::windowOverfull:
      return "windowOverfull";
    case SheetWarning::saturation:
      return "saturation";
    case SheetWarning::hot:
      return "hot";
    case SheetWarning::tableGap:
      return "tableGap";
    case SheetWarning::wireTable:
      return "wireTable";
    case SheetWarning::thickWire:
      return "thickWire";
    case SheetWarning::dangerousVoltage:
      return "dangerousVoltage";
  }
  return "";
}

bool hasWindingSheet(const DesignValues& design) {
  return design.primaryTurns >= 1 && design.primaryVoltage > 0 && design.coreSection > 0 &&
         design.coreWidth > 0;
}

WindingSheet computeWindingSheet(const DesignValues& design, SheetSettings settings) {
  return computeWindingSheet(design, settings, anyTableGap(design));
}

WindingSheet computeWindingSheet(const DesignValues& design, SheetSettings settings,
                                 bool tableGap) {
  const double f = settings.frequencyHz;
  const double vp = static_cast<double>(design.primaryVoltage);
  const double vs = static_cast<double>(design.secondaryVoltage);
  const double is = static_cast<double>(design.secondaryCurrent);
  const double a = static_cast<double>(design.coreWidth);
  const double section = static_cast<double>(design.coreSection);
  const double np = static_cast<double>(design.primaryTurns);

  // The core: a scrapless E-I lamination for a centre tongue a wide.
  const double b = 100 * section / a;
  const double c = a / 2;
  const double h = 1.5 * a;
  const double ironMass = 6 * a * a * b * kStacking * kSteelKgPerMm3;
  const double fluxDensity = vp / (4.44 * f * kStacking * section * 1e-4 * np);

  // Turns: the secondary's to the nearest whole turn, halves up.
  const double ns = std::max(1.0, std::floor(static_cast<double>(design.secondaryTurns) + 0.5));

  const Lookups& tables = lookups();
  const WireChoice primaryWire = chooseWire(tables, static_cast<double>(design.primaryWireDiameter),
                                            static_cast<double>(design.primaryWireSection));
  const WireChoice secondaryWire =
      chooseWire(tables, static_cast<double>(design.secondaryWireDiameter),
                 static_cast<double>(design.secondaryWireSection));

  // On the bobbin: the primary inside, the secondary over it.
  const double width = h - 3;
  const WindingLayers primaryLaid = layWinding(primaryWire, np, width);
  const WindingLayers secondaryLaid = layWinding(secondaryWire, ns, width);
  const double totalBuild =
      kBobbinWallMm + primaryLaid.build + kInsulationMm + secondaryLaid.build + kOuterWrapMm;
  const double windowUse = 100 * totalBuild / c;
  const double copperFill = 100 *
                            (np * primaryWire.strands * wireArea(primaryWire.wireDiameter) +
                             ns * secondaryWire.strands * wireArea(secondaryWire.wireDiameter)) /
                            (c * h);
  const WindingMeasures primaryMeasured =
      measureWinding(primaryWire, np, a, b, kBobbinWallMm + primaryLaid.build / 2);
  const WindingMeasures secondaryMeasured =
      measureWinding(secondaryWire, ns, a, b,
                     kBobbinWallMm + primaryLaid.build + kInsulationMm + secondaryLaid.build / 2);

  // Losses and output, the primary referred to the secondary.
  const double ratio = ns / np;
  const double seriesResistance =
      secondaryMeasured.resistanceHot + primaryMeasured.resistanceHot * ratio * ratio;
  const double copperLoss = is * is * seriesResistance;
  double steelLoss = steelLoss50(fluxDensity);
  if (settings.frequencyHz == kOtherMainsHz) {
    static const double kAt60Hz = std::pow(60.0 / 50.0, kLossFrequencyExponent);
    steelLoss *= kAt60Hz;
  }
  const double ironLoss = ironMass * steelLoss;
  const double noLoadVoltage = vp * ratio;
  const double v1 = noLoadVoltage - is * seriesResistance;
  const double losses = copperLoss + ironLoss;
  std::optional<double> regulation;
  std::optional<double> compensatedSecondaryTurns;
  std::optional<double> efficiency;
  if (v1 > 0) {
    regulation = (noLoadVoltage - v1) / v1 * 100;
    compensatedSecondaryTurns = std::ceil(ns * vs / v1);
    efficiency = 100 * v1 * is / (v1 * is + losses);
  }
  // The outline box of the core, in cm².
  const double outlineCm2 = 2 * (3 * a * 2.5 * a + 3 * a * b + 2.5 * a * b) / 100;
  const double temperatureRise = 450 * std::pow(losses / outlineCm2, 0.826);

  // The tests come out at random over a batch's sheets, so each sets its bit
  // without a branch (| and & rather than || and &&): a mispredicted branch
  // costs more than the few comparisons.
  std::uint32_t warnings = 0;
  auto warn = [&](SheetWarning warning, bool holds) {
    warnings |= std::uint32_t{holds} << static_cast<unsigned>(warning);
  };
  warn(SheetWarning::lowOutput, (v1 <= 0) | (v1 < 0.95 * vs));
  warn(SheetWarning::windowTight, (windowUse > 90) & (windowUse <= 100));
  warn(SheetWarning::windowOverfull, windowUse > 100);
  warn(SheetWarning::saturation, fluxDensity > kSaturationT);
  warn(SheetWarning::hot, temperatureRise > kHotK);
  warn(SheetWarning::tableGap, tableGap);
  warn(SheetWarning::wireTable, static_cast<double>(design.primaryWireDiameter) <
                                    kNominalTolerance * primaryWire.sectionDiameter);
  warn(SheetWarning::thickWire,
       (primaryWire.wireDiameter > kThickWireMm) | (secondaryWire.wireDiameter > kThickWireMm));
  warn(SheetWarning::dangerousVoltage, (vp > kExtraLowV) | (vs > kExtraLowV));

  return {
      .frequency = f,
      .coreWidth = a,
      .stackHeight = b,
      .windowWidth = c,
      .windowHeight = h,
      .laminationWidth = 3 * a,
      .laminationHeight = 2.5 * a,
      .ironMass = ironMass,
      .fluxDensity = fluxDensity,
      .primary = windingOf(np, primaryWire, primaryLaid, primaryMeasured),
      .secondary = windingOf(ns, secondaryWire, secondaryLaid, secondaryMeasured),
      .windingWidth = width,
      .totalBuild = totalBuild,
      .windowUse = windowUse,
      .copperFill = copperFill,
      .copperLoss = copperLoss,
      .ironLoss = ironLoss,
      .noLoadVoltage = noLoadVoltage,
      .fullLoadVoltage = v1,
      .regulation = regulation,
      .compensatedSecondaryTurns = compensatedSecondaryTurns,
      .efficiency = efficiency,
      .temperatureRise = temperatureRise,
      .primaryFuse = fuseFor(tables, 1.5 * static_cast<double>(design.primaryCurrent)),
      .secondaryFuse = fuseFor(tables, 1.25 * is),
      .primaryVoltage = vp,
      .secondaryVoltage = vs,
      .secondaryCurrent = is,
      .warnings = warnings,
  };
}

}  // namespace dalmoret
