// SPDX-License-Identifier: MIT
#pragma once

// The winding design: from a request, a transformer the builder can buy
// parts for and wind -- a stock lamination and its stack, the turns found in
// correction passes, the wires, the window wound from the tongue outwards,
// resistances, voltages, losses, heat, the insulation distances for
// reinforced insulation, the fuses and the list of materials. Every figure is
// as computed, in double, never rounded; the plain, JSON and HTML forms only
// write it. An optional figure is absent where it does not apply.

#include <array>
#include <cstdint>
#include <optional>

#include "runtime/result.hpp"
#include "winding/winding_request.hpp"

namespace dalmoret {

// The warnings in the order they are listed; kWarningKeys are their keys.
enum class DesignWarning : std::uint8_t {
  windowTight,
  windowOverfull,
  hot,
  noFit,
  lowOutput,
  highOutput,
  hazardousSecondary,
  mainsPrimary,
  capacitorOverRange,
  thickWire,
  fineWire,
  highFlux,
  manyStrands,
  screensDiffer,
};
inline constexpr int kDesignWarningCount = 14;
extern const std::array<const char*, kDesignWarningCount> kWarningKeys;

// One winding's wire and how it is wound. Diameters, the interlayer tape and
// the mean turn in mm, the length of one strand in m, resistances in ohm,
// copper in g.
struct WireFigures {
  double requiredDiameter = 0;
  double diameter = 0;  // one strand, an R40 size
  int strands = 1;
  double overallDiameter = 0;
  std::optional<int> awg;
  std::optional<int> swg;
  int turnsPerLayer = 0;
  int layers = 0;
  double interlayerTape = 0;
  double meanTurn = 0;
  double length = 0;
  double resistance20 = 0;
  double resistanceWarm = 0;
  double copperMass = 0;
};

// Where a winding lies in the window, for the drawing: its section (0 the
// primary's or the only one, 1 the secondaries' of a split bobbin), how far
// from the tube's inside it starts (the tube and everything below it) and its
// own build, in mm.
struct WindingPlace {
  int section = 0;
  double bottom = 0;
  double build = 0;
};

// A fuse's marking: breaking capacity L, E or H; its voltage; whether the
// sheet names an IEC 60269 gG fuse of the same rating instead.
enum class BreakingCapacity : std::uint8_t { low, enhanced, high };
struct FuseMarking {
  BreakingCapacity breaking = BreakingCapacity::high;
  int markedVolts = 250;  // 250, 500 or 1000
  bool gG = false;
};

struct CoreFigures {
  int lamination = 0;  // index of kLaminations
  double tongue = 0;
  double stack = 0;
  int pieces = 0;  // of E; as many of I
  double ironMass = 0;
  double section = 0;          // a b / 100 cm²
  double requiredSection = 0;  // S
  double fluxDensity = 0;      // Bmax
  double turnsPerVolt = 0;
};

struct PrimaryFigures {
  int turns = 0;  // the whole primary's
  int halves = 1;
  double current = 0;
  WireFigures wire;         // a dual primary's both halves, as the answer's keys say
  WindingPlace place;       // the first half's
  WindingPlace secondHalf;  // a dual primary's second half
  FuseMarking fuseMarking;
};

struct SecondaryFigures {
  SecondaryRequest asked;
  int turns = 0;  // the whole winding: n, or 2h
  double wireCurrent = 0;
  double noLoadVoltage = 0;    // per half for a centre tap
  double fullLoadVoltage = 0;  // likewise
  std::optional<double> regulation;
  std::optional<double> capacitorVoltage;
  std::optional<double> capacitorRating;
  std::optional<double> capacitorRipple;
  std::optional<double> diodeCurrent;
  std::optional<double> diodeReverseVoltage;
  bool safeToTouch = false;
  std::optional<double> fuse;
  double shortCircuitCurrent = 0;
  FuseMarking fuseMarking;
  WireFigures wire;
  WindingPlace place;
};

struct WindowFigures {
  double width = 0;   // c
  double height = 0;  // h
  double margin = 0;  // m; 0 for a split bobbin
  double wall = 0;    // the split bobbin's wall; 0 with margins
  double use = 0;
  double copperFill = 0;
  double build = 0;  // of the fuller section
};

struct LossFigures {
  double copper = 0;
  double iron = 0;
  double magnetisingCurrent = 0;
  double noLoadInput = 0;
  double inrushPeak = 0;
  double inrushI2t = 0;
  std::optional<double> efficiency;
  double rise = 0;
  double windingTemperature = 0;
  double classLimit = 0;
};

struct FuseFigures {
  std::optional<double> primary;
  std::optional<double> primaryParallel;
};

struct SafetyFigures {
  double workingVoltage = 0;
  double band = 0;
  double creepage = 0;
  double clearance = 0;
  double insulationThinLayers = 0;
  double insulationSolid = 0;
  double testVoltage = 0;
  double coreCreepage = 0;
  double coreClearance = 0;
  double coreTestVoltage = 0;
};

enum class MaterialKind : std::uint8_t { wire, lamination, bobbin, tape, fuse };
struct MaterialItem {
  MaterialKind kind = MaterialKind::wire;
  double diameter = 0;  // wire, mm
  double metres = 0;    // wire, tape
  int lamination = 0;   // lamination, bobbin: index of kLaminations
  int pieces = 0;       // lamination: of E, as many of I
  double stack = 0;     // bobbin
  double amps = 0;      // fuse
};
// Wires (at most one a winding), the lamination, the bobbin, the tape, the
// fuses (the primary's and two a secondary at most).
inline constexpr int kMaxMaterials = 1 + kMaxSecondaries + 3 + 1 + 2 * kMaxSecondaries;

struct WindingDesign {
  WindingRequest request;  // defaults filled
  CoreFigures core;
  PrimaryFigures primary;
  std::array<SecondaryFigures, kMaxSecondaries> secondaries{};
  int secondaryCount = 0;
  WindowFigures window;
  LossFigures losses;
  FuseFigures fuses;
  SafetyFigures safety;
  std::array<MaterialItem, kMaxMaterials> materials{};
  int materialCount = 0;
  // The classic chain's primary turns, for a request the screens can show
  // (one primary, one secondary, no centre tap, an ac load) whose chain ran
  // to its end.
  std::optional<double> screensPrimaryTurns;
  int pass = 1;                // the pass reported, 1 to 5
  std::uint32_t warnings = 0;  // bit i: DesignWarning i

  bool has(DesignWarning warning) const {
    return (warnings >> static_cast<unsigned>(warning) & 1U) != 0;
  }
};

// The design of a request whose fields the readers checked (each in kind and
// range, 1 to 8 secondaries). Refused, in one sentence that starts with the
// field it names ("load: ...", "volts: ...", "primary: ...",
// "secondaries: ...", "lamination: ..."), where the request cannot be built.
Result<WindingDesign> designWinding(const WindingRequest& request);

// designWinding into a record of the caller's, which a batch keeps from one
// design to the next rather than clearing and copying kilobytes each time.
// On success every figure is written but the secondaries past
// secondaryCount and the materials past materialCount, which keep what they
// held; a refusal leaves the record as it was.
Result<Done> designWindingInto(const WindingRequest& request, WindingDesign& design);

}  // namespace dalmoret
