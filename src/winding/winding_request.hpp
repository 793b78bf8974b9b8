// SPDX-License-Identifier: MIT
#pragma once

// What the builder asks for: the mains, the windings and the choices of the
// winding design, every figure in double as typed (a typed "0.1" is 0.1).
// Readers of the request (the command line's --design options, a JSON Lines
// request, the classic three values) fill this record and check each field's
// kind and range; designWinding checks what needs the whole request.

#include <array>
#include <cstdint>
#include <string_view>

namespace dalmoret {

enum class LoadKind : std::uint8_t { ac, bridge, fullWave, dualRail };
enum class Insulation : std::uint8_t { splitBobbin, margins };
enum class MaterialGroup : std::uint8_t { groupI, groupII, groupIIIa, groupIIIb };
enum class ThermalClass : std::uint8_t { classA, classE, classB, classF, classH };

// The names programs and the command line use, in the order of each enum.
inline constexpr std::array<std::string_view, 4> kLoadKindNames = {"ac", "bridge", "fullWave",
                                                                   "dualRail"};
inline constexpr std::array<std::string_view, 2> kInsulationNames = {"splitBobbin", "margins"};
inline constexpr std::array<std::string_view, 4> kMaterialGroupNames = {"I", "II", "IIIa", "IIIb"};
inline constexpr std::array<std::string_view, 5> kThermalClassNames = {"A", "E", "B", "F", "H"};

inline constexpr int kMaxSecondaries = 8;
inline constexpr int kAutoLamination = -1;

struct SecondaryRequest {
  double volts = 0;  // full-load V rms; each half with a centre tap
  double amps = 0;   // rms for ac, the DC load current for a rectifier
  bool centreTap = false;
  LoadKind load = LoadKind::ac;
};

struct WindingRequest {
  double primary = 0;  // mains V rms
  bool dualPrimary = false;
  int hz = 50;  // 50 or 60
  std::array<SecondaryRequest, kMaxSecondaries> secondaries{};
  int secondaryCount = 0;       // 1 to kMaxSecondaries in a valid request
  double flux = 1.3;            // T
  double currentDensity = 3.5;  // A/mm²
  Insulation insulation = Insulation::splitBobbin;
  MaterialGroup materialGroup = MaterialGroup::groupIIIb;
  ThermalClass thermalClass = ThermalClass::classA;
  double ambient = 40;               // °C
  int lamination = kAutoLamination;  // an index of kLaminations, or automatic
};

// The ranges of section "request", for the readers' refusals. Both ends are
// allowed.
struct FieldRange {
  double lowest;
  double highest;
};
inline constexpr FieldRange kPrimaryRange{1, 1000};
inline constexpr FieldRange kVoltsRange{0.5, 1000};
inline constexpr FieldRange kAmpsRange{0.001, 1000};
inline constexpr FieldRange kFluxRange{0.5, 1.5};
inline constexpr FieldRange kCurrentDensityRange{1.5, 6};
inline constexpr FieldRange kAmbientRange{-20, 80};

// A stock scrapless E-I lamination: its name and tongue width a in mm.
struct Lamination {
  std::string_view name;
  double tongue;
};
inline constexpr std::array<Lamination, 19> kLaminations = {{
    {"EI-30", 10},  {"EI-38", 12.7}, {"EI-42", 14},  {"EI-48", 16},   {"EI-54", 18},
    {"EI-57", 19},  {"EI-60", 20},   {"EI-66", 22},  {"EI-76", 25.4}, {"EI-84", 28},
    {"EI-96", 32},  {"EI-105", 35},  {"EI-114", 38}, {"EI-120", 40},  {"EI-133", 44.4},
    {"EI-150", 50}, {"EI-171", 57},  {"EI-192", 64}, {"EI-240", 80},
}};

}  // namespace dalmoret
