/*
 * Builds the text lines of the two result screens from a design record, each as a label, the
 * number text of one field and a unit where there is one. A caller first shortens the three fields
 * that are shown cut, then asks for the calculated lines, which take the fields as they stand.
 * Shortening overwrites the record, so a caller that still needs the full values passes a copy.
 */
#include "app/result_lines.hpp"

#include "runtime/number.hpp"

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
    // Cuts without rounding: at 7 characters " 1833.47" becomes " 1833.4", and the field then
    // holds 1833.4. The leading blank or minus sign counts as a character.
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

void shortenShownFields(DesignValues& design) {
  fitNumber(design.primaryTurns, kTurnsTextLength);
  fitNumber(design.primaryWireDiameter, kDiameterTextLength);
  fitNumber(design.secondaryWireDiameter, kDiameterTextLength);
}

std::array<Text, 7> calculatedDataLines(const DesignValues& design) {
  return {
      resultLine("Laminacion Nro       ", design.laminationNumber),
      resultLine("Peso en Kgs          ", design.coreWeight),
      resultLine("Carrete Nro          ", design.bobbinNumber),
      resultLine("Espiras primario     ", design.primaryTurns),
      resultLine(kPrimaryWireLabel, design.primaryWireDiameter),
      resultLine("Espiras Secundario   ", design.secondaryTurns),
      resultLine(kSecondaryWireLabel, design.secondaryWireDiameter),
  };
}

}  // namespace dalmoret
