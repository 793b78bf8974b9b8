// SPDX-License-Identifier: MIT
// The winding design on everyday transformers and at its edges. The expected
// figures were worked by hand where a comment shows the working, and with a
// separate calculation of the whole method otherwise; figures that are not
// whole numbers are held at a relative 1e-9.

#include "winding/winding_design.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "winding/allocation_count.hpp"

namespace dalmoret {
namespace {

SecondaryRequest secondary(double volts, double amps, LoadKind load = LoadKind::ac,
                           bool centreTap = false) {
  return SecondaryRequest{volts, amps, centreTap, load};
}

WindingRequest request(double primary, std::initializer_list<SecondaryRequest> secondaries) {
  WindingRequest made;
  made.primary = primary;
  for (const SecondaryRequest& one : secondaries) {
    made.secondaries[static_cast<std::size_t>(made.secondaryCount++)] = one;
  }
  return made;
}

int laminationIndex(std::string_view name) {
  for (std::size_t i = 0; i < kLaminations.size(); ++i) {
    if (kLaminations[i].name == name) return static_cast<int>(i);
  }
  return -2;
}

std::uint32_t bits(std::initializer_list<DesignWarning> warnings) {
  std::uint32_t all = 0;
  for (DesignWarning warning : warnings) all |= 1U << static_cast<unsigned>(warning);
  return all;
}

std::string warningNames(std::uint32_t warnings) {
  std::string names;
  for (int i = 0; i < kDesignWarningCount; ++i) {
    if ((warnings >> i & 1U) != 0)
      names += std::string(kWarningKeys[static_cast<std::size_t>(i)]) + " ";
  }
  return names;
}

void expectClose(double expected, double actual, const char* what) {
  EXPECT_NEAR(expected, actual, 1e-9 * std::fabs(expected)) << what;
}

WindingDesign designed(const WindingRequest& asked) {
  Result<WindingDesign> result = designWinding(asked);
  EXPECT_TRUE(result.ok()) << result.refusal();
  return result.ok() ? result.value() : WindingDesign{};
}

TEST(DesignWinding, EverydayTransformers) {
  using W = DesignWarning;
  WindingRequest dualRail = request(230, {secondary(15, 1.5, LoadKind::dualRail, true)});
  WindingRequest usa = request(120, {secondary(24, 1)});
  usa.hz = 60;
  WindingRequest dualPrimary = request(230, {secondary(12, 5)});
  dualPrimary.dualPrimary = true;
  struct Case {
    const char* name;
    WindingRequest asked;
    const char* lamination;
    double stack;
    int primaryTurns;
    std::vector<int> secondaryTurns;
    int pass;
    double use;
    double temperature;
    double fullLoad;  // of the first secondary, per half
    std::uint32_t warnings;
  };
  const Case cases[] = {
      // P = 24 VA, below 50 VA: eta 75 %, S = 1.2 sqrt(32) = 6.788 cm². EI-54
      // would need a 37.7 mm stack (its largest is 36); EI-57 needs 35.7 mm
      // of 19, 24, 29, 33, 38: 38. Ae = 0.95 x 19 x 38 = 685.9 mm², t =
      // 1 / (4.44 x 50 x 1.3 x 685.9e-6) = 5.0518 turns/V, Np = ceil(1161.9)
      // = 1162; the first pass's 61 turns (ceil 60.62) give 11 % less at
      // full load, so the passes end at 68.
      {"230 V to 12 V 2 A",
       request(230, {secondary(12, 2)}),
       "EI-57",
       38,
       1162,
       {68},
       3,
       81.28173766668623,
       76.82650860301143,
       12.109922515944753,
       bits({W::mainsPrimary, W::screensDiffer})},
      // P = 2 x 15 x 1.8 x 1.5 = 81 VA: eta 90 %, S = 1.2 sqrt(90) = 11.38 cm².
      {"230 V to 2 x 15 V 1.5 A, two rails",
       dualRail,
       "EI-76",
       51,
       648,
       {92},
       3,
       73.02396708296499,
       86.1719675444891,
       15.088989248240896,
       bits({W::mainsPrimary})},
      // P = 250 x 1.8 x 0.1 + 6.3 x 3 = 63.9 VA: eta 85 %, S = 10.40 cm²;
      // U = 480 V, band 600 V from the start.
      {"230 V to 250 V 0.1 A bridge and 6.3 V 3 A",
       request(230, {secondary(250, 0.1, LoadKind::bridge), secondary(6.3, 3)}),
       "EI-76",
       44,
       751,
       {885, 23},
       5,
       69.4201637379002,
       83.4627635586414,
       250.2132634092428,
       bits({W::hazardousSecondary, W::mainsPrimary})},
      {"120 V 60 Hz to 24 V 1 A",
       usa,
       "EI-57",
       38,
       506,
       {110},
       3,
       71.92852359543693,
       77.81102968761189,
       24.001520176596454,
       bits({W::mainsPrimary, W::screensDiffer})},
      // Each half ceil(115 x t) = 376 turns.
      {"2 x 115 V to 12 V 5 A",
       dualPrimary,
       "EI-76",
       44,
       752,
       {43},
       3,
       60.137523963201474,
       82.43575393028297,
       12.116279049109963,
       bits({W::mainsPrimary})},
      // 192 VA, eta 90 %: S = 17.53 cm²; EI-96 needs 54.8 mm: 56. Its
      // no-load 51.5 V is past 50 V: not safe to touch.
      {"230 V to 48 V 4 A",
       request(230, {secondary(48, 4)}),
       "EI-96",
       56,
       469,
       {105},
       3,
       70.15335937500001,
       95.8488786512791,
       48.109539764988,
       bits({W::hazardousSecondary, W::mainsPrimary, W::screensDiffer})},
      // The core of the first case; Np = ceil(24 x 5.0518) = ceil(121.24).
      {"24 V to 12 V 2 A",
       request(24, {secondary(12, 2)}),
       "EI-57",
       38,
       122,
       {68},
       3,
       82.08820987517475,
       76.17855367173223,
       12.06175643808677,
       bits({W::screensDiffer})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindingDesign design = designed(c.asked);
    EXPECT_EQ(kLaminations[static_cast<std::size_t>(design.core.lamination)].name, c.lamination);
    EXPECT_EQ(design.core.stack, c.stack);
    EXPECT_EQ(design.primary.turns, c.primaryTurns);
    ASSERT_EQ(design.secondaryCount, static_cast<int>(c.secondaryTurns.size()));
    for (std::size_t j = 0; j < c.secondaryTurns.size(); ++j) {
      EXPECT_EQ(design.secondaries[j].turns, c.secondaryTurns[j]);
    }
    EXPECT_EQ(design.pass, c.pass);
    expectClose(c.use, design.window.use, "use");
    expectClose(c.temperature, design.losses.windingTemperature, "temperature");
    expectClose(c.fullLoad, design.secondaries[0].fullLoadVoltage, "full-load voltage");
    EXPECT_EQ(warningNames(design.warnings), warningNames(c.warnings));
  }
}

TEST(DesignWinding, RefusalsInTheirOrder) {
  WindingRequest askedSmall = request(230, {secondary(12, 2)});
  askedSmall.lamination = laminationIndex("EI-30");
  WindingRequest hugeAsked = request(230, {secondary(100, 1000)});
  hugeAsked.lamination = laminationIndex("EI-30");
  // EI-30 with margins in the 1000 V band: 20 mm of creepage leaves its
  // 13 mm no width at all.
  WindingRequest noRoom = request(900, {secondary(12, 0.01)});
  noRoom.insulation = Insulation::margins;
  noRoom.lamination = laminationIndex("EI-30");
  struct Case {
    const char* name;
    WindingRequest asked;
    const char* refusal;  // how it starts; nullptr for a design
  };
  const Case cases[] = {
      // Each of these has every later fault too.
      {"fullWave without its tap",
       request(990, {secondary(1.9, 1, LoadKind::bridge), secondary(12, 1, LoadKind::fullWave)}),
       "load:"},
      {"a bridge below 2 V", request(999, {secondary(12, 1), secondary(1.9, 1, LoadKind::bridge)}),
       "volts:"},
      {"900 V and 2 x 60 V", request(900, {secondary(60, 1, LoadKind::ac, true)}), "primary:"},
      // 100 kVA needs 1.2 sqrt(105263) = 389 cm²; EI-240 gives at most 128.
      {"100 kVA on EI-30", hugeAsked, "secondaries:"},
      {"24 VA on EI-30", askedSmall, "lamination: no stack"},
      {"no room on EI-30", noRoom, "lamination: no lamination"},
      // The readers refuse these first; a caller that did not is refused too.
      {"no number", request(std::nan(""), {secondary(12, 1)}), "primary:"},
      {"a tiny secondary", request(230, {secondary(12, 1e-20)}), "amps:"},
      {"dualRail at 2 V a half", request(230, {secondary(2, 0.1, LoadKind::dualRail, true)}),
       nullptr},
      {"1000 V in all", request(988, {secondary(6, 1, LoadKind::ac, true)}), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<WindingDesign> result = designWinding(c.asked);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(result.ok()) << result.refusal();
      continue;
    }
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.refusal().rfind(c.refusal, 0), 0U) << result.refusal();
  }
}

// With margins every winding is narrower by the creepage and the primary is
// parted from the secondaries by the barrier; a split bobbin winds them side
// by side, each section from the tube.
TEST(DesignWinding, MarginsAgainstSplitBobbin) {
  WindingRequest split = request(230, {secondary(12, 2), secondary(5, 1)});
  split.lamination = laminationIndex("EI-76");
  WindingRequest margins = split;
  margins.insulation = Insulation::margins;
  const WindingDesign a = designed(split);
  const WindingDesign b = designed(margins);
  // Band 300 V, group IIIb: creepage 6.0 mm, solid 1.0 mm, thin layers
  // 0.3 mm: a barrier of 6 layers.
  EXPECT_EQ(a.window.margin, 0);
  EXPECT_EQ(a.window.wall, 1.0);
  EXPECT_EQ(b.window.margin, 3.0);
  EXPECT_EQ(b.window.wall, 0);
  EXPECT_EQ(a.primary.place.section, 0);
  EXPECT_EQ(a.secondaries[0].place.section, 1);
  EXPECT_EQ(a.secondaries[0].place.bottom, 1.0);
  expectClose(a.secondaries[0].place.bottom + a.secondaries[0].place.build + 0.05,
              a.secondaries[1].place.bottom, "split: one tape layer between secondaries");
  EXPECT_EQ(b.secondaries[0].place.section, 0);
  expectClose(b.primary.place.bottom + b.primary.place.build + 6 * 0.05,
              b.secondaries[0].place.bottom, "margins: the barrier");
  // EI-76: h = 38.1 mm, w = 36.1; the split bobbin's sections (36.1 - 1) / 2
  // = 17.55 mm against 36.1 - 6 = 30.1 mm with margins.
  const double od = a.primary.wire.overallDiameter;
  EXPECT_EQ(a.primary.wire.turnsPerLayer, static_cast<int>(std::floor(17.55 / od)));
  EXPECT_EQ(b.primary.wire.turnsPerLayer, static_cast<int>(std::floor(30.1 / od)));
  // The fuller section decides the use.
  expectClose(100 * b.window.build / b.window.width, b.window.use, "use");
}

TEST(DesignWinding, FullWaveHalvesShareTheirWire) {
  const WindingDesign design = designed(request(230, {secondary(12, 2, LoadKind::fullWave, true)}));
  const SecondaryFigures& rail = design.secondaries[0];
  expectClose(1.8 * 2 / std::sqrt(2.0), rail.wireCurrent, "each half's current");
  EXPECT_EQ(rail.turns % 2, 0);
  // One half loads: its no-load voltage is Vp h / Np, the capacitor's
  // sqrt 2 V0 - 0.7 (one diode), the diodes see twice the half's peak.
  const double noLoad = 230.0 * (rail.turns / 2) / design.primary.turns;
  expectClose(noLoad, rail.noLoadVoltage, "no-load voltage a half");
  expectClose(std::sqrt(2.0) * noLoad - 0.7, *rail.capacitorVoltage, "capacitor");
  expectClose(1.25 * 2 * std::sqrt(2.0) * noLoad, *rail.diodeReverseVoltage, "reverse voltage");
  EXPECT_EQ(*rail.capacitorRipple, 3);
  // A fuse for each half: two items after the primary's.
  int fuses = 0;
  for (int i = 0; i < design.materialCount; ++i) {
    const MaterialItem& item = design.materials[static_cast<std::size_t>(i)];
    if (item.kind == MaterialKind::fuse) ++fuses;
  }
  EXPECT_EQ(fuses, 3);
  // Each half carries 3.6 / sqrt 2 = 2.55 A: 3.15 A, not more than twice it.
  EXPECT_EQ(*rail.fuse, 3.15);
}

TEST(DesignWinding, MaterialsFollowTheWindings) {
  const WindingDesign design =
      designed(request(230, {secondary(250, 0.1, LoadKind::bridge), secondary(6.3, 3)}));
  std::vector<MaterialKind> kinds;
  for (int i = 0; i < design.materialCount; ++i) {
    kinds.push_back(design.materials[static_cast<std::size_t>(i)].kind);
  }
  using M = MaterialKind;
  const std::vector<MaterialKind> expected = {M::wire, M::wire, M::wire, M::lamination, M::bobbin,
                                              M::tape, M::fuse, M::fuse, M::fuse};
  EXPECT_EQ(kinds, expected);
  // Three diameters from the primary outwards, each with a tenth to spare.
  expectClose(1.1 * design.primary.wire.length, design.materials[0].metres, "primary wire");
  EXPECT_EQ(design.materials[1].diameter, design.secondaries[0].wire.diameter);
  expectClose(1.1 * design.secondaries[1].wire.length, design.materials[2].metres, "6.3 V wire");
  EXPECT_EQ(design.materials[6].amps, *design.fuses.primary);
  // 250 V bridge: 1.8 x 0.1 = 0.18 A: 0.2 A; its capacitor at 1.25 Vc.
  EXPECT_EQ(*design.secondaries[0].fuse, 0.2);
  EXPECT_EQ(*design.secondaries[0].capacitorRating, 500);
  EXPECT_EQ(design.secondaries[0].fuseMarking.markedVolts, 500);
}

TEST(DesignWinding, AskedLaminationIsTheOnlyOneTried) {
  WindingRequest asked = request(230, {secondary(12, 2)});
  asked.lamination = laminationIndex("EI-84");
  const WindingDesign design = designed(asked);
  EXPECT_EQ(design.core.lamination, laminationIndex("EI-84"));
  // S = 6.788 cm² needs 24.2 mm of a 28 mm tongue: the stack of 28.
  EXPECT_EQ(design.core.stack, 28);
  EXPECT_FALSE(design.has(DesignWarning::noFit));
}

// No lamination keeps a 24 VA transformer in class A at 80 deg C around
// it: the coolest one that the window holds, with the warning.
TEST(DesignWinding, NoFitFallsBackToTheCoolest) {
  WindingRequest hot = request(230, {secondary(12, 2)});
  hot.ambient = 80;
  const WindingDesign design = designed(hot);
  EXPECT_TRUE(design.has(DesignWarning::noFit));
  EXPECT_TRUE(design.has(DesignWarning::hot));
  EXPECT_EQ(kLaminations[static_cast<std::size_t>(design.core.lamination)].name, "EI-96");
  for (int lamination = 0; lamination < static_cast<int>(kLaminations.size()); ++lamination) {
    WindingRequest one = hot;
    one.lamination = lamination;
    const Result<WindingDesign> alone = designWinding(one);
    if (!alone.ok() || alone.value().window.use > 100) continue;
    EXPECT_GE(alone.value().losses.windingTemperature, design.losses.windingTemperature)
        << kLaminations[static_cast<std::size_t>(lamination)].name;
  }
}

// 230 V + 68 V lies in the 300 V band, but the winding's no-load voltage
// takes it past: the lamination is worked again in the 600 V band.
TEST(DesignWinding, BandWorkedAgainPastTheAskedOne) {
  const WindingDesign design = designed(request(230, {secondary(68, 1)}));
  EXPECT_EQ(design.safety.band, 600);
  EXPECT_EQ(design.safety.creepage, 12);
  EXPECT_EQ(design.window.wall, 1.5);
  // The working voltage is the first working's 230 V + its no-load 74.1 V,
  // not the second's.
  expectClose(304.1145139813582, design.safety.workingVoltage, "working voltage");
  EXPECT_NE(230 + 230.0 * design.secondaries[0].turns / design.primary.turns,
            design.safety.workingVoltage);
  // The core's insulation follows the primary's own 230 V: band 300 V.
  EXPECT_EQ(design.safety.coreCreepage, 3.0);
  EXPECT_EQ(design.safety.coreTestVoltage, 1500);
}

TEST(DesignWinding, ExtremesEndWithAnAnswer) {
  WindingRequest lowDensity = request(230, {secondary(5, 300)});
  lowDensity.currentDensity = 1.5;
  struct Case {
    const char* name;
    WindingRequest asked;
    bool designed;
  };
  const Case cases[] = {
      {"1 V to 0.5 V 1 mA", request(1, {secondary(0.5, 0.001)}), true},
      {"1 V to 900 V 1 mA", request(1, {secondary(900, 0.001)}), true},
      {"5 V 300 A at 1.5 A/mm²", lowDensity, true},
      {"eight secondaries",
       request(230, {secondary(5, 1), secondary(6, 1), secondary(7, 1), secondary(8, 1),
                     secondary(9, 1), secondary(10, 1), secondary(11, 1), secondary(12, 1)}),
       true},
      {"1000 V to 0.5 V", request(1000, {secondary(0.5, 1000)}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<WindingDesign> result = designWinding(c.asked);
    EXPECT_EQ(result.ok(), c.designed) << (result.ok() ? "" : result.refusal());
  }
  WindingDesign strands = designed(lowDensity);
  EXPECT_TRUE(strands.has(DesignWarning::manyStrands));
  // 300 A at 1.5 A/mm² needs d = sqrt(4 x 300 / (pi x 1.5)) = 15.958 mm;
  // (0.99 d / 5)^2 = 9.98: 10 strands of 0.99 d / sqrt 10 = 4.996 mm, so
  // 5.00 mm.
  EXPECT_EQ(strands.secondaries[0].wire.strands, 10);
  EXPECT_EQ(strands.secondaries[0].wire.diameter, 5.00);
}

// The screens' primary turns for the request they can show, as the classic
// program gives them for 230 12 2.
TEST(DesignWinding, ScreensTurnsOnlyWhereTheScreensCanShowIt) {
  const WindingDesign plain = designed(request(230, {secondary(12, 2)}));
  ASSERT_TRUE(plain.screensPrimaryTurns.has_value());
  EXPECT_EQ(*plain.screensPrimaryTurns, 1833);
  EXPECT_TRUE(plain.has(DesignWarning::screensDiffer));
  const WindingDesign tapped = designed(request(230, {secondary(12, 2, LoadKind::ac, true)}));
  EXPECT_FALSE(tapped.screensPrimaryTurns.has_value());
  EXPECT_FALSE(tapped.has(DesignWarning::screensDiffer));
}

TEST(DesignWinding, AllocatesNothing) {
  WindingRequest asked = request(230, {secondary(15, 1.5, LoadKind::dualRail, true),
                                       secondary(6.3, 3), secondary(24, 1, LoadKind::bridge)});
  asked.dualPrimary = true;
  const int before = heapAllocations();
  const Result<WindingDesign> result = designWinding(asked);
  const int made = heapAllocations() - before;
  ASSERT_TRUE(result.ok()) << result.refusal();
  EXPECT_EQ(made, 0);
}

// The in-place form, into a record a larger design left behind, gives the
// same figures as designWinding up to the counts; a refusal leaves the
// record as it was.
TEST(DesignWinding, InPlaceOverAnEarlierDesign) {
  WindingRequest larger = request(230, {secondary(15, 1.5, LoadKind::dualRail, true),
                                        secondary(6.3, 3), secondary(24, 1, LoadKind::bridge)});
  larger.dualPrimary = true;
  WindingDesign record;
  ASSERT_TRUE(designWindingInto(larger, record).ok());
  for (const WindingRequest& asked :
       {request(230, {secondary(12, 2)}), request(120, {secondary(9, 0.5, LoadKind::bridge)})}) {
    const Result<WindingDesign> fresh = designWinding(asked);
    ASSERT_TRUE(fresh.ok()) << fresh.refusal();
    ASSERT_TRUE(designWindingInto(asked, record).ok());
    const WindingDesign& expected = fresh.value();
    EXPECT_EQ(record.core.lamination, expected.core.lamination);
    EXPECT_EQ(record.primary.turns, expected.primary.turns);
    EXPECT_EQ(record.primary.halves, expected.primary.halves);
    EXPECT_EQ(record.primary.wire.length, expected.primary.wire.length);
    EXPECT_EQ(record.secondaryCount, expected.secondaryCount);
    EXPECT_EQ(record.secondaries[0].turns, expected.secondaries[0].turns);
    EXPECT_EQ(record.secondaries[0].fullLoadVoltage, expected.secondaries[0].fullLoadVoltage);
    EXPECT_EQ(record.secondaries[0].capacitorVoltage, expected.secondaries[0].capacitorVoltage);
    EXPECT_EQ(record.secondaries[0].place.bottom, expected.secondaries[0].place.bottom);
    EXPECT_EQ(record.losses.windingTemperature, expected.losses.windingTemperature);
    EXPECT_EQ(record.window.use, expected.window.use);
    EXPECT_EQ(record.fuses.primaryParallel, expected.fuses.primaryParallel);
    EXPECT_EQ(record.screensPrimaryTurns, expected.screensPrimaryTurns);
    EXPECT_EQ(record.pass, expected.pass);
    EXPECT_EQ(warningNames(record.warnings), warningNames(expected.warnings));
    ASSERT_EQ(record.materialCount, expected.materialCount);
    for (int i = 0; i < record.materialCount; ++i) {
      const auto at = static_cast<std::size_t>(i);
      EXPECT_EQ(record.materials[at].kind, expected.materials[at].kind) << i;
      EXPECT_EQ(record.materials[at].metres, expected.materials[at].metres) << i;
      EXPECT_EQ(record.materials[at].amps, expected.materials[at].amps) << i;
    }
  }
  const double use = record.window.use;
  const Result<Done> refused =
      designWindingInto(request(230, {secondary(1, 1, LoadKind::bridge)}), record);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(record.window.use, use);
  EXPECT_EQ(record.secondaryCount, 1);
}

}  // namespace
}  // namespace dalmoret
