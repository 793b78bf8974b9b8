#include "app/result_lines.hpp"

#include "screen/number.hpp"

namespace dalmoret {

namespace {

// "\xED" is the diameter sign of the screen's code page.
constexpr const char* kPrimaryWireLabel = "Alambre Primario \xED   ";
constexpr const char* kSecondaryWireLabel = "Alambre Secundario \xED ";

// The widest number texts the calculated-data screen keeps.
constexpr int kTurnsTextLength = 7;
constexpr int kDiameterTextLength = 6;

Text resultLine(const char* label, float value, const char* unit = "") {
  return label + numberText(value) + unit;
}

}  // namespace

void fitNumber(float& field, int maximumLength) {
  const Text text = numberText(field);
  if (textLength(text) > maximumLength) {
    field = storeSingle(textValue(leftPart(text, maximumLength)));
  }
}

std::array<Text, 4> initialDataLines(const DesignValues& design) {
  return {
      resultLine("Tension Primario      ", design.primaryVoltage, " V"),
      resultLine("Tension Secundario    ", design.secondaryVoltage, " V"),
      resultLine("Corriente Secundario  ", design.secondaryCurrent, " A"),
      resultLine("Potencia              ", design.power, " VA"),
  };
}

std::array<Text, 7> calculatedDataLines(DesignValues& design) {
  std::array<Text, 7> lines;
  lines[0] = resultLine("Laminacion Nro       ", design.laminationNumber);
  lines[1] = resultLine("Peso en Kgs          ", design.coreWeight);
  lines[2] = resultLine("Carrete Nro          ", design.bobbinNumber);
  fitNumber(design.primaryTurns, kTurnsTextLength);
  lines[3] = resultLine("Espiras primario     ", design.primaryTurns);
  fitNumber(design.primaryWireDiameter, kDiameterTextLength);
  lines[4] = resultLine(kPrimaryWireLabel, design.primaryWireDiameter);
  lines[5] = resultLine("Espiras Secundario   ", design.secondaryTurns);
  fitNumber(design.secondaryWireDiameter, kDiameterTextLength);
  lines[6] = resultLine(kSecondaryWireLabel, design.secondaryWireDiameter);
  return lines;
}

}  // namespace dalmoret
