// SPDX-License-Identifier: MIT
#pragma once

// The facts the winding design reads: wire sizes and gauges, the steel's
// curves, the insulation bands, the fuse and capacitor ratings, the thermal
// class limits. Every value is written as its decimal (0.315, not 3.15 x 0.1
// in binary).

#include <array>

namespace dalmoret {

// Enamelled copper strand diameters in mm: the R40 series times 0.01, 0.1
// and 1, from 0.05 to 5.00 mm.
inline constexpr std::array<double, 81> kWireSizes = {
    0.050, 0.053, 0.056, 0.060, 0.063, 0.067, 0.071, 0.075, 0.080, 0.085, 0.090, 0.095,
    0.100, 0.106, 0.112, 0.118, 0.125, 0.132, 0.140, 0.150, 0.160, 0.170, 0.180, 0.190,
    0.200, 0.212, 0.224, 0.236, 0.250, 0.265, 0.280, 0.300, 0.315, 0.335, 0.355, 0.375,
    0.400, 0.425, 0.450, 0.475, 0.500, 0.530, 0.560, 0.600, 0.630, 0.670, 0.710, 0.750,
    0.800, 0.850, 0.900, 0.950, 1.00,  1.06,  1.12,  1.18,  1.25,  1.32,  1.40,  1.50,
    1.60,  1.70,  1.80,  1.90,  2.00,  2.12,  2.24,  2.36,  2.50,  2.65,  2.80,  3.00,
    3.15,  3.35,  3.55,  3.75,  4.00,  4.25,  4.50,  4.75,  5.00,
};

// The thickest strand; a thicker wire is wound of parallel strands.
inline constexpr double kLargestStrand = 5.00;

// British standard wire gauge diameters in mm, gauge 0 to 44.
inline constexpr std::array<double, 45> kSwgDiameters = {
    8.230, 7.620, 7.010, 6.401, 5.893, 5.385, 4.877, 4.470, 4.064, 3.658, 3.251, 2.946,
    2.642, 2.337, 2.032, 1.829, 1.626, 1.422, 1.219, 1.016, 0.914, 0.813, 0.711, 0.610,
    0.559, 0.508, 0.457, 0.417, 0.376, 0.345, 0.315, 0.295, 0.274, 0.254, 0.234, 0.213,
    0.193, 0.173, 0.152, 0.132, 0.122, 0.112, 0.102, 0.091, 0.081,
};
inline constexpr int kLargestAwg = 40;

// Non-oriented steel of 800 W/kg-class, 0.5 mm: typical loss at 50 Hz and at
// 100 Hz (W/kg) and field strength (A/m) at the flux densities of kSteelFlux.
inline constexpr std::array<double, 11> kSteelFlux = {0.5, 0.6, 0.7, 0.8, 0.9, 1.0,
                                                      1.1, 1.2, 1.3, 1.4, 1.5};
inline constexpr std::array<double, 11> kSteelLoss50 = {0.86, 1.16, 1.47, 1.82, 2.20, 2.60,
                                                        3.06, 3.57, 4.14, 4.79, 5.52};
inline constexpr std::array<double, 11> kSteelLoss100 = {1.93, 2.62, 3.38,  4.22,  5.15, 6.19,
                                                         7.34, 8.65, 10.11, 11.74, 13.56};
inline constexpr std::array<double, 11> kSteelField = {130, 141, 153, 166, 181, 198,
                                                       221, 252, 304, 409, 680};

// Reinforced and basic insulation, pollution degree 2, overvoltage category
// II, by working-voltage band; creepages by material group I, II, IIIa, IIIb.
struct InsulationBand {
  double volts;
  std::array<double, 4> creepage;
  double clearance;
  double thinLayers;
  double solid;
  double testVolts;
  std::array<double, 4> basicCreepage;
  double basicClearance;
  double basicTestVolts;
};
inline constexpr std::array<InsulationBand, 6> kInsulationBands = {{
    {50, {0.7, 1.0, 1.4, 2.4}, 0.2, 0.1, 0.2, 500, {0.6, 0.9, 1.2, 1.2}, 0.2, 250},
    {100, {1.0, 1.4, 2.0, 2.8}, 0.5, 0.1, 0.3, 1000, {0.7, 1.0, 1.4, 1.4}, 0.2, 500},
    {150, {1.6, 2.0, 3.0, 3.2}, 1.5, 0.15, 0.5, 2500, {0.8, 1.1, 1.6, 1.6}, 0.5, 1250},
    {300, {3.0, 4.3, 6.0, 6.0}, 3.0, 0.3, 1.0, 3000, {1.5, 2.1, 3.0, 3.0}, 1.5, 1500},
    {600, {6.0, 8.6, 12, 12}, 5.5, 0.4, 1.5, 4200, {3.0, 4.3, 6.0, 6.0}, 3.0, 2100},
    {1000, {10, 14, 20, 20}, 8.0, 0.5, 2.0, 5000, {5.5, 7.1, 10, 10}, 5.5, 2500},
}};

// Miniature fuse ratings in A, 32 mA to 100 A.
inline constexpr std::array<double, 36> kFuseRatings = {
    0.0315, 0.04, 0.05, 0.063, 0.08, 0.1, 0.125, 0.16, 0.2,  0.25, 0.315, 0.4,
    0.5,    0.63, 0.8,  1,     1.25, 1.6, 2,     2.5,  3.15, 4,    5,     6.3,
    8,      10,   12.5, 16,    20,   25,  31.5,  40,   50,   63,   80,    100,
};

// Filter capacitor voltage ratings in V.
inline constexpr std::array<double, 16> kCapacitorRatings = {
    16, 25, 35, 50, 63, 80, 100, 160, 200, 250, 350, 400, 450, 500, 550, 600,
};

// The winding's temperature limit in deg C, by thermal class A, E, B, F, H.
inline constexpr std::array<double, 5> kClassLimits = {100, 115, 120, 140, 165};

}  // namespace dalmoret
