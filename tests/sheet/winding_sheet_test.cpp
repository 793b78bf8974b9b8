// SPDX-License-Identifier: MIT
// The winding sheet on worked designs. The hand figures in the comments are
// rounded; the expected values are the sheet's own to 1e-9 relative, which
// an independent working of the same formulas from the same singles agrees
// with.

#include "sheet/winding_sheet.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "design/design_values.hpp"
#include "sheet/sheet_text.hpp"

namespace dalmoret {
namespace {

using enum SheetWarning;

struct WindingFigures {
  double turns;
  double wireDiameter;
  double strands;
  double awg;
  double swg;
  double turnsPerLayer;
  double layers;
  double resistanceHot;
};

struct SheetCase {
  const char* name;
  float primaryVoltage;
  float secondaryVoltage;
  float secondaryCurrent;
  int frequencyHz;
  double fluxDensity;
  WindingFigures primary;
  WindingFigures secondary;
  double windowUse;
  double copperLoss;
  double ironLoss;
  double noLoadVoltage;
  double fullLoadVoltage;
  std::optional<double> compensatedSecondaryTurns;
  double temperatureRise;
  std::optional<double> primaryFuse;
  std::optional<double> secondaryFuse;
  std::vector<SheetWarning> warnings;
};

// clang-format off
const SheetCase kCases[] = {
    // 230 V, 12 V, 2 A. Record: section 6 cm², a = 24.4949 mm, 1833 primary
    // turns, 95.63 secondary turns -> 96. b = 600 / a = 24.4949, window
    // 12.247 x 36.742, winding width 33.742. B = 230 / (4.44·50·0.95·6e-4·1833)
    // = 0.9916 T. Primary: shown 0.25 mm beats sqrt(4·0.03478/pi) = 0.210, so
    // 0.250 mm; OD 0.25 + 0.062·0.25^0.56 = 0.2785; AWG 30 (0.2546 >= 0.2475,
    // AWG 31 is 0.2268), SWG 33 (0.254); 33.742 / 0.2785 -> 121 a layer,
    // 1833 / 121 -> 16 layers, build 4.456. Secondary 0.8006 -> 0.800 mm,
    // OD 0.8547, 39 a layer, 3 layers, build 2.564. Window use
    // (1 + 4.456 + 0.5 + 2.564 + 0.3) / 12.247 = 72.0 %. Mean turns
    // 97.98 + 8·(1 + 2.228) = 123.8 and 97.98 + 8·(1 + 4.456 + 0.5 + 1.282)
    // = 155.9 mm; 226.9 m and 14.97 m; hot 79.71·1.21615 = 96.94 ohm and
    // 0.6243 ohm. n = 96 / 1833: V0 = 12.046 V, R referred 0.6243 +
    // 96.94·n² = 0.8901, V1 = 12.046 - 2·0.8901 = 10.27 V (the method's
    // 12.05 V with no load, about 10.3 V warm at full load), so 113 turns
    // would give 12 V. Copper 4·0.8901 = 3.56 W; iron 0.6409 kg at
    // 2.20 + 0.4·0.916 = 2.566 W/kg = 1.645 W. Outline 156 cm²:
    // 450·(5.205 / 156)^0.826 = 27.1 K. Fuses: 1.5·0.1391 -> 0.25 A,
    // 1.25·2 -> 2.5 A. Lamination gap (no row for 24.49 mm), and 230 V.
    {"230V_12V_2A", 230, 12, 2, 50, 0.991602335387,
     {1833, 0.25, 1, 30, 33, 121, 16, 96.9351296906},
     {96, 0.8, 1, 20, 21, 39, 3, 0.624255331816},
     72.0196022652, 3.56057331392, 1.64470912207, 12.0458265139, 10.2655398569, 113,
     27.1315483923, 0.25, 2.5, {lowOutput, tableGap, dangerousVoltage}},
    // 220 V, 12 V, 1 A: section 4, a = b = 20, 2750 and 150 turns. Primary
    // 0.18 mm from the table (sqrt(4·0.01818/pi) = 0.152), 132 a layer
    // (27 / 0.2037), 21 layers; secondary 0.5661 -> 0.600 mm, 41 a layer,
    // 4 layers. n = 150 / 2750, V0 = 12 V; hot 238.2 and 1.519 ohm,
    // referred 1.519 + 238.2·n² = 2.228 ohm: V1 = 9.77 V (about 9.8 V).
    {"220V_12V_1A", 220, 12, 1, 50, 0.94831673779,
     {2750, 0.18, 1, 33, 36, 132, 21, 238.180407859},
     {150, 0.6, 1, 23, 23, 41, 4, 1.51918621776},
     86.646849339, 2.22782214197, 0.834867243243, 12, 9.77217785803, 185,
     24.471692957, 0.125, 1.25, {lowOutput, dangerousVoltage}},
    // 120 V, 24 V, 5 A: section 13, 846 turns, secondary 169.2 -> 169.
    // B = 120 / (4.44·50·0.95·13e-4·846) = 0.517 T, just on the table's
    // first segment. Secondary 1.266 -> 1.32 mm (1.25 is below 0.99·1.266).
    // The copper loss, 26.9 W, brings the rise to 58.8 K, under 60 K.
    {"120V_24V_5A", 120, 24, 5, 50, 0.517357740202,
     {846, 0.6, 1, 22, 23, 79, 11, 11.3348795386},
     {169, 1.32, 1, 16, 17, 36, 5, 0.623615453106},
     87.8685588519, 26.8984852978, 1.86415065782, 23.9716312057, 18.5919341461, 219,
     58.7922156606, 2, 6.3, {lowOutput, dangerousVoltage}},
    // 220 V, 12 V, 5 A: primary power 70, section 10, a = 31.62 mm, which no
    // lamination row holds (31 < a < 32): the screen shows lamination 0 and
    // weight 0, the sheet gives the core from a all the same (94.87 x 79.06
    // mm, 1.379 kg). Primary 0.35 -> 0.355 mm, secondary 1.32 mm.
    {"lamination_gap", 220, 12, 5, 50, 0.94831673779,
     {1100, 0.355, 1, 27, 28, 114, 10, 34.9717759446},
     {60, 1.32, 1, 16, 17, 32, 2, 0.166169168595},
     53.5595730627, 6.7554356901, 3.30010248114, 12, 10.648912862, 68,
     30.650060017, 0.5, 6.3, {lowOutput, tableGap, dangerousVoltage}},
    // 24 V, 12 V, 100 A: section 42, 261 turns, secondary 130.5 -> 131
    // (halves up). The secondary needs sqrt(25 / 0.78) = 5.661 mm: 0.99·5.661
    // = 5.605 is over 5.00, so k = 2 (5.605 / sqrt 2 = 3.963 <= 5), each
    // strand 5.661 / sqrt 2 = 4.003 -> 4.00 mm (0.99·4.003 = 3.963). The
    // primary table stops at 1 mm, the current needs sqrt(4·13.16/pi) = 4.093
    // -> 4.25 mm. Nothing fits: 332 % of the window; 1485 W of copper loss
    // leave no voltage at full load (V1 = -2.81 V), so no regulation,
    // efficiency or compensated turns; 52.6 A primary current -> 80 A; the
    // secondary's 125 A has no fuse in the series.
    {"strands_in_parallel", 24, 12, 100, 50, 0.10381135608,
     {261, 4.25, 1, 6, 8, 21, 13, 0.190335141367},
     {131, 4.0, 2, 6, 8, 11, 12, 0.100568429798},
     331.751834165, 1485.17540366, 0.44000577296, 12.0459770115, -2.8057770251,
     std::nullopt, 580.276949032, 80, std::nullopt,
     {lowOutput, windowOverfull, hot, tableGap, wireTable, thickWire}},
    // 230 V, 12 V, 2 A at 60 Hz: the same windings, B·50/60 = 0.8263 T, and
    // the steel loss 1.82 + 0.263·3.8 = 2.0196 W/kg at 50 Hz, times 1.2^1.3
    // = 1.2674: 0.6409 kg·2.5597 = 1.560 W.
    {"60Hz", 230, 12, 2, 60, 0.826335279489,
     {1833, 0.25, 1, 30, 33, 121, 16, 96.9351296906},
     {96, 0.8, 1, 20, 21, 39, 3, 0.624255331816},
     72.0196022652, 3.56057331392, 1.55961274113, 12.0458265139, 10.2655398569, 113,
     26.7646526682, 0.25, 2.5, {lowOutput, tableGap, dangerousVoltage}},
    // 400 V, 12 V, 1 A: the primary turns do not follow the voltage, so
    // B = 400 / (4.44·50·0.95·4e-4·2750) = 1.724 T, over 1.5: saturation.
    // Iron 0.3488 kg at 5.52 + 7.3·0.224 = 7.157 W/kg = 2.497 W.
    {"saturation", 400, 12, 1, 50, 1.72421225053,
     {2750, 0.15, 1, 34, 38, 157, 18, 327.413438238},
     {83, 0.6, 1, 23, 23, 41, 3, 0.765969832603},
     68.2544892468, 1.06422453356, 2.49656047076, 12.0727272727, 11.0085027392, 91,
     27.7153116798, 0.063, 1.25, {lowOutput, saturation, dangerousVoltage}},
};
// clang-format on

DesignValues designFor(const SheetCase& sample) {
  DesignValues design;
  design.primaryVoltage = sample.primaryVoltage;
  design.secondaryVoltage = sample.secondaryVoltage;
  design.secondaryCurrent = sample.secondaryCurrent;
  computeDesign(design);
  return design;
}

void expectClose(double expected, double actual, const char* what) {
  EXPECT_LE(std::fabs(actual - expected), 1e-9 * std::fabs(expected) + 1e-12)
      << what << ": expected " << expected << ", got " << actual;
}

void expectClose(std::optional<double> expected, std::optional<double> actual, const char* what) {
  ASSERT_EQ(expected.has_value(), actual.has_value()) << what;
  if (expected) expectClose(*expected, *actual, what);
}

void expectWinding(const WindingFigures& expected, const SheetWinding& actual) {
  EXPECT_EQ(expected.turns, actual.turns);
  EXPECT_EQ(expected.wireDiameter, actual.wireDiameter);
  EXPECT_EQ(expected.strands, actual.strands);
  EXPECT_EQ(std::optional<double>(expected.awg), actual.awg);
  EXPECT_EQ(std::optional<double>(expected.swg), actual.swg);
  EXPECT_EQ(expected.turnsPerLayer, actual.turnsPerLayer);
  EXPECT_EQ(expected.layers, actual.layers);
  expectClose(expected.resistanceHot, actual.resistanceHot, "resistanceHot");
}

class WorkedSheets : public testing::TestWithParam<SheetCase> {};

TEST_P(WorkedSheets, GiveTheFiguresWorkedByHand) {
  const SheetCase& sample = GetParam();
  const DesignValues design = designFor(sample);
  ASSERT_TRUE(hasWindingSheet(design));
  const WindingSheet sheet = computeWindingSheet(design, SheetSettings{sample.frequencyHz});
  expectClose(sample.fluxDensity, sheet.fluxDensity, "fluxDensity");
  {
    SCOPED_TRACE("primary");
    expectWinding(sample.primary, sheet.primary);
  }
  {
    SCOPED_TRACE("secondary");
    expectWinding(sample.secondary, sheet.secondary);
  }
  expectClose(sample.windowUse, sheet.windowUse, "windowUse");
  expectClose(sample.copperLoss, sheet.copperLoss, "copperLoss");
  expectClose(sample.ironLoss, sheet.ironLoss, "ironLoss");
  expectClose(sample.noLoadVoltage, sheet.noLoadVoltage, "noLoadVoltage");
  expectClose(sample.fullLoadVoltage, sheet.fullLoadVoltage, "fullLoadVoltage");
  expectClose(sample.compensatedSecondaryTurns, sheet.compensatedSecondaryTurns,
              "compensatedSecondaryTurns");
  EXPECT_EQ(sample.compensatedSecondaryTurns.has_value(), sheet.regulation.has_value());
  EXPECT_EQ(sample.compensatedSecondaryTurns.has_value(), sheet.efficiency.has_value());
  expectClose(sample.temperatureRise, sheet.temperatureRise, "temperatureRise");
  EXPECT_EQ(sample.primaryFuse, sheet.primaryFuse);
  EXPECT_EQ(sample.secondaryFuse, sheet.secondaryFuse);

  std::vector<SheetWarning> warnings;
  for (int index = 0; index < kSheetWarningCount; ++index) {
    if (sheet.has(static_cast<SheetWarning>(index))) {
      warnings.push_back(static_cast<SheetWarning>(index));
    }
  }
  EXPECT_EQ(sample.warnings, warnings);
}

INSTANTIATE_TEST_SUITE_P(Designs, WorkedSheets, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SheetCase>& caseInfo) {
                           return std::string(caseInfo.param.name);
                         });

// The core of the worked example, which every other figure stands on.
TEST(WindingSheet, CoreOfTheWorkedExample) {
  const WindingSheet sheet = computeWindingSheet(designFor(kCases[0]), SheetSettings{});
  expectClose(24.4948970133, sheet.stackHeight, "stackHeight");
  expectClose(12.2474489212, sheet.windowWidth, "windowWidth");
  expectClose(36.7423467636, sheet.windowHeight, "windowHeight");
  expectClose(73.4846935272, sheet.laminationWidth, "laminationWidth");
  expectClose(61.237244606, sheet.laminationHeight, "laminationHeight");
  expectClose(0.640860012251, sheet.ironMass, "ironMass");
  expectClose(123.80524201, sheet.primary.meanTurn, "primary meanTurn");
  expectClose(226.935008605, sheet.primary.length, "primary length");
  expectClose(99.0314545895, sheet.primary.copperMass, "primary copperMass");
  expectClose(30.7182301276, sheet.copperFill, "copperFill");
  expectClose(79.7745990452, *sheet.efficiency, "efficiency");
  expectClose(17.3423578474, *sheet.regulation, "regulation");
}

// Zero primary turns (a core section above 11000 cm²) or a chain that did not
// reach its end leave nothing to wind.
TEST(WindingSheet, NoSheetWithoutPrimaryTurns) {
  DesignValues design;
  design.primaryVoltage = 220;
  design.secondaryVoltage = 9999;
  design.secondaryCurrent = 9999;
  computeDesign(design);
  EXPECT_EQ(0, design.primaryTurns);
  EXPECT_FALSE(hasWindingSheet(design));
  EXPECT_FALSE(hasWindingSheet(DesignValues{}));
}

// Program numbers: 12 significant digits, the same text on every build.
TEST(SheetText, NumbersForPrograms) {
  const struct {
    double value;
    const char* text;
  } kNumbers[] = {
      {0, "0"},
      {-0.0, "0"},
      {50, "50"},
      {0.25, "0.25"},
      {12.0458265139, "12.0458265139"},
      {1.0 / 3, "0.333333333333"},
      {-2.8057770251, "-2.8057770251"},
      {1e-5, "0.00001"},
      {1.5e-6, "1.5e-6"},
      {123456789012345.0, "123456789012000"},
      {2e20, "2e+20"},
      {999999999999.9, "1000000000000"},
      // Where the rounding carries into one more digit, at both ends of the
      // exponents one multiplication serves, and a last group of zeros.
      {9.9999999999995, "10"},
      {99999999999.95, "100000000000"},
      {99999999999.9, "99999999999.9"},
      {1.23456789012e-11, "1.23456789012e-11"},
      {1234.5, "1234.5"},
      {10000000.25, "10000000.25"},
      // One decimal exponent above the binary estimate, digits only among
      // the first eight, and whole numbers within one word and beyond it.
      {1000.5, "1000.5"},
      {15.25, "15.25"},
      {9.6, "9.6"},
      {0.1, "0.1"},
      {-7, "-7"},
      {123456789, "123456789"},
      {std::nan(""), "null"},
      {1e15, "1e+15"},
  };
  for (const auto& number : kNumbers) {
    std::string text;
    appendNumber(text, number.value);
    EXPECT_EQ(number.text, text) << number.value;
  }
  const struct {
    double value;
    int decimals;
    const char* text;
  } kFixed[] = {
      {10.2655398569, 2, "10.27"},
      {-0.001, 2, "0.00"},
      {0.0499, 3, "0.050"},
      {123.45, 0, "123"},
      {12345678.9, 1, "12345678.9"},
      {12345678.9, 3, "12345678.900"},
      {9999999.95, 0, "10000000"},
      {9999999.95, 3, "9999999.950"},
      // More places than a whole number of 52 bits holds, or than there
      // are powers of ten in 64 bits: as the program form.
      {0.0004088, 19, "0.0004088000000000000"},
      {123.456, 19, "123.456"},
      {1e-30, 25, "1e-30"},
  };
  for (const auto& figure : kFixed) {
    std::string text;
    appendSheetFixed(text, figure.value, figure.decimals);
    EXPECT_EQ(figure.text, text) << figure.value << " with " << figure.decimals;
  }
}

// Resistances keep four significant digits however small they are, down to
// those too small for fixed places at all.
TEST(SheetText, SmallResistancesInThePlainForm) {
  WindingSheet sheet = computeWindingSheet(designFor(kCases[0]), SheetSettings{});
  sheet.primary.resistance20 = 0.00004088;
  sheet.secondary.resistance20 = 1.2345e-18;
  sheet.primary.resistanceHot = 0.00099996;
  std::string plain;
  appendSheetPlain(sheet, plain);
  EXPECT_NE(std::string::npos,
            plain.find("\n  Resistencia a 20 °C             0.00004088 Ω  1.2345e-18 Ω\n"));
  EXPECT_NE(std::string::npos, plain.find("\n  Resistencia a 75 °C             0.0010000 Ω"));
}

// Warnings come first, each with what to do; the estimate line before them.
TEST(SheetText, PlainSectionOfTheWorkedExample) {
  const WindingSheet sheet = computeWindingSheet(designFor(kCases[0]), SheetSettings{});
  std::string plain;
  appendSheetPlain(sheet, plain);
  EXPECT_EQ(0U, plain.find("HOJA DE BOBINADO\nCifras estimadas, no medidas."));
  const std::size_t firstWarning =
      plain.find("\nAviso: A plena carga el secundario da unos 10.27 V");
  ASSERT_NE(std::string::npos, firstWarning);
  EXPECT_NE(std::string::npos, plain.find("bobine 113 espiras en el secundario en vez de 96"));
  EXPECT_LT(firstWarning, plain.find("\nNúcleo\n"));
  EXPECT_NE(std::string::npos, plain.find("\n  Tensión en vacío                12.05 V\n"));
  EXPECT_NE(std::string::npos, plain.find("\n  Primario (retardado)            0.25 A\n"));
}

// The plain form lines up the secondary column by the width each line
// says its primary figure shows: its bytes, or what its width function
// counts.
TEST(SheetText, WindingFiguresShowTheWidthTheirLinesSay) {
  for (const SheetCase& sheetCase : kCases) {
    WindingSheet sheet = computeWindingSheet(designFor(sheetCase), SheetSettings{});
    for (bool gauges : {true, false}) {
      if (!gauges) {
        sheet.primary.awg = sheet.primary.swg = std::nullopt;
        sheet.secondary.awg = sheet.secondary.swg = std::nullopt;
      }
      for (const WindingLine& line : kWindingLines) {
        for (const SheetWinding* winding : {&sheet.primary, &sheet.secondary}) {
          std::array<char, kFigureRoom> figure{};
          const TextWriter end = line.write(*winding, TextWriter(figure.data(), figure.size()));
          const std::string_view text(figure.data(),
                                      static_cast<std::size_t>(end.position() - figure.data()));
          const std::size_t said =
              line.width != nullptr ? line.width(*winding, text.size()) : text.size();
          EXPECT_EQ(shownWidth(text), said) << sheetCase.name << ": " << line.label << " " << text;
        }
      }
    }
  }
}

TEST(SheetText, JsonKeysInTheirOrder) {
  const WindingSheet sheet = computeWindingSheet(designFor(kCases[4]), SheetSettings{});
  std::string json;
  appendSheetJson(sheet, json);
  std::size_t at = 0;
  for (const char* key : {"frequency",
                          "stackHeight",
                          "windowWidth",
                          "windowHeight",
                          "laminationWidth",
                          "laminationHeight",
                          "ironMass",
                          "fluxDensity",
                          "primary",
                          "turns",
                          "requiredDiameter",
                          "wireDiameter",
                          "strands",
                          "overallDiameter",
                          "awg",
                          "swg",
                          "turnsPerLayer",
                          "layers",
                          "build",
                          "meanTurn",
                          "length",
                          "resistance20",
                          "resistanceHot",
                          "copperMass",
                          "secondary",
                          "windowUse",
                          "copperFill",
                          "copperLoss",
                          "ironLoss",
                          "noLoadVoltage",
                          "fullLoadVoltage",
                          "regulation",
                          "compensatedSecondaryTurns",
                          "efficiency",
                          "temperatureRise",
                          "primaryFuse",
                          "secondaryFuse",
                          "warnings"}) {
    const std::size_t found = json.find("\"" + std::string(key) + "\":", at);
    ASSERT_NE(std::string::npos, found) << key;
    at = found;
  }
  EXPECT_NE(std::string::npos, json.find("\"regulation\":null,"));
  EXPECT_NE(std::string::npos, json.find("\"secondaryFuse\":null,"));
  EXPECT_NE(std::string::npos, json.find("\"strands\":2,"));
  EXPECT_NE(std::string::npos,
            json.find("\"warnings\":[\"lowOutput\",\"windowOverfull\",\"hot\",\"tableGap\","
                      "\"wireTable\",\"thickWire\"]}"));
}

// Where nothing is left under load, no turns can help, and the sentence
// says what the windings leave rather than offering turns.
TEST(SheetText, LowOutputWithNothingLeft) {
  const WindingSheet sheet = computeWindingSheet(designFor(kCases[4]), SheetSettings{});
  const std::string sentence = warningSentence(sheet, SheetWarning::lowOutput);
  EXPECT_NE(std::string::npos, sentence.find("(quedarían -2.81 V)")) << sentence;
  EXPECT_EQ(std::string::npos, sentence.find("bobine")) << sentence;
}

}  // namespace
}  // namespace dalmoret
