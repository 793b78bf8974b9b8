// SPDX-License-Identifier: MIT
#include "report/result_lines.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "design/design_values.hpp"
#include "runtime/text.hpp"

namespace dalmoret {
namespace {

// Checks the text lines that present a transformer design, and the shortening of the numbers
// behind them. A fresh record gets its three inputs, goes through computeDesign, and is then
// turned into lines that are compared character by character, padding included. Shortening
// rewrites the stored floats themselves, so it has to run before calculatedDataLines for the cut
// values to appear there. The initial-data lines need no such step.
DesignValues designFor(float primaryVoltage, float secondaryVoltage, float secondaryCurrent) {
  DesignValues design;
  design.primaryVoltage = primaryVoltage;
  design.secondaryVoltage = secondaryVoltage;
  design.secondaryCurrent = secondaryCurrent;
  computeDesign(design);
  return design;
}

// Bit equality is stricter than ==: it tells 0 from -0 and lets a NaN match an identical NaN.
bool sameBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

TEST(FitNumber, CutsTheTextAndStoresWhatItReads) {
  struct Case {
    float value;
    int maximumLength;
    float expected;
  };
  // The length covers the whole number text, including the leading blank or minus sign. With 6, "
  // 12.34567" keeps " 12.34", which is read back as 12.34, where rounding would have given 12.35.
  const Case cases[] = {
      {0.566138505935669f, 6, 0.5661f},    // " .5661385" -> " .5661"
      {0.8006407618522644f, 6, 0.8006f},   // " .8006408" -> " .8006"
      {12.34567f, 6, 12.34f},              // a cut, not a rounding
      {-0.566138505935669f, 6, -0.5661f},  // the sign counts as a character
      {1.234f, 6, 1.234f},                 // exactly the length: untouched
      {0.25f, 6, 0.25f},
      {2750.0f, 7, 2750.0f},
      {1234.567f, 7, 1234.5f},   // " 1234.567" -> " 1234.5"
      {12345678.0f, 6, 1.234f},  // exponent cut off: the mantissa alone
  };
  for (const Case& c : cases) {
    // fitNumber overwrites its argument, so it works on a copy and c.value stays available for the
    // failure message.
    float field = c.value;
    fitNumber(field, c.maximumLength);
    EXPECT_TRUE(sameBits(field, c.expected))
        << c.value << " cut to " << c.maximumLength << " gives " << field;
  }
}

TEST(InitialDataLines, LabelNumberAndUnit) {
  const std::array<Text, 4> lines = initialDataLines(designFor(220, 12, 1));
  EXPECT_EQ(lines[0], "Tension Primario       220 V");
  EXPECT_EQ(lines[1], "Tension Secundario     12 V");
  EXPECT_EQ(lines[2], "Corriente Secundario   1 A");
  EXPECT_EQ(lines[3], "Potencia               12 VA");
}

// 9999 * 9999 is about 99980000, shown as 9.998E+07. The label with its padding takes 23
// characters, the number 9 and " VA" 3, which makes 35.
TEST(InitialDataLines, LargePowerInExponentFormMakesALongLine) {
  const std::array<Text, 4> lines = initialDataLines(designFor(220, 9999, 9999));
  EXPECT_EQ(lines[3], "Potencia               9.998E+07 VA");
  EXPECT_EQ(textLength(lines[3]), 35);
}

TEST(CalculatedDataLines, ShowsTheDesignAndShortensTheSecondaryDiameter) {
  DesignValues design = designFor(220, 12, 1);
  shortenShownFields(design);
  const std::array<Text, 7> lines = calculatedDataLines(design);
  EXPECT_EQ(lines[0], "Laminacion Nro        75");
  EXPECT_EQ(lines[1], "Peso en Kgs           .3");
  EXPECT_EQ(lines[2], "Carrete Nro           77");
  EXPECT_EQ(lines[3], "Espiras primario      2750");
  EXPECT_EQ(lines[4], "Alambre Primario \xED    .18");
  EXPECT_EQ(lines[5], "Espiras Secundario    150");
  EXPECT_EQ(lines[6], "Alambre Secundario \xED  .5661");
  // Ties the escaped byte \xED, φ in code page 437, to what fromUtf8 makes of the same character.
  EXPECT_EQ(lines[4], fromUtf8("Alambre Primario φ    .18"));
  EXPECT_EQ(design.secondaryWireDiameter, 0.5661f);
  EXPECT_EQ(design.primaryTurns, 2750.0f);
  EXPECT_EQ(design.primaryWireDiameter, 0.18f);
}

// The values a 220 / 499 / 1 calculation leaves after an error restart that
// kept primaryPower 32: long texts outside the three shortened fields stay.
TEST(CalculatedDataLines, CutsOnlyTheThreeNamedFields) {
  // Filled in by hand because designFor starts from a default record, which has no primaryPower
  // kept from an earlier calculation.
  DesignValues design;
  design.laminationNumber = 0;
  design.coreWeight = 0;
  design.bobbinNumber = 111;
  design.primaryTurns = 1833;
  design.primaryWireDiameter = 0.25f;
  design.secondaryTurns = 4157.57763671875f;
  design.secondaryWireDiameter = 0.566138505935669f;
  design.power = 1234.567f;
  const DesignValues before = design;

  shortenShownFields(design);
  const std::array<Text, 7> lines = calculatedDataLines(design);
  EXPECT_EQ(lines[0], "Laminacion Nro        0");
  EXPECT_EQ(lines[3], "Espiras primario      1833");
  EXPECT_EQ(lines[4], "Alambre Primario \xED    .25");
  // " 4157.578" is 9 characters long, so a cut to 7 would show here as 4157.5.
  EXPECT_EQ(lines[5], "Espiras Secundario    4157.578");
  EXPECT_EQ(lines[6], "Alambre Secundario \xED  .5661");
  EXPECT_EQ(design.secondaryTurns, before.secondaryTurns);
  EXPECT_EQ(design.power, before.power);
  EXPECT_EQ(design.secondaryWireDiameter, 0.5661f);

  // A second pass over the shortened record changes nothing more.
  shortenShownFields(design);
  // Cutting .5661 again finds " .5661", exactly 6 characters, and leaves it alone.
  const std::array<Text, 7> again = calculatedDataLines(design);
  EXPECT_EQ(again, lines);
  EXPECT_EQ(design.secondaryWireDiameter, 0.5661f);
}

}  // namespace
}  // namespace dalmoret
