// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>

#include "design/design_values.hpp"
#include "runtime/text.hpp"
#include "runtime/text_writer.hpp"

namespace dalmoret {

// Shortens the number text of `field` to `maximumLength` characters by
// truncation and stores the value read back from it. A text that fits is left
// alone.
void fitNumber(float& field, int maximumLength);

// fitNumber, then numberText of the field as it now stands, written to `out`
// (room for kLongestNumberText characters).
TextWriter writeFittedNumberText(TextWriter out, float& field, int maximumLength);

// How a result line is made: label + numberText(field) + unit. Labels and
// units are code page 437 ("\xED" is the diameter sign). A field with a
// shownLength is shortened to it (fitNumber) before its line is made.
struct ResultLineForm {
  const char* label;
  float DesignValues::*field;
  const char* unit;
  int shownLength = 0;  // 0: never shortened
};

inline constexpr ResultLineForm kInitialDataForms[] = {
    {"Tension Primario      ", &DesignValues::primaryVoltage, " V"},
    {"Tension Secundario    ", &DesignValues::secondaryVoltage, " V"},
    {"Corriente Secundario  ", &DesignValues::secondaryCurrent, " A"},
    {"Potencia              ", &DesignValues::power, " VA"},
};

inline constexpr ResultLineForm kCalculatedDataForms[] = {
    {"Laminacion Nro       ", &DesignValues::laminationNumber, ""},
    {"Peso en Kgs          ", &DesignValues::coreWeight, ""},
    {"Carrete Nro          ", &DesignValues::bobbinNumber, ""},
    {"Espiras primario     ", &DesignValues::primaryTurns, "", 7},
    {"Alambre Primario \xED   ", &DesignValues::primaryWireDiameter, "", 6},
    {"Espiras Secundario   ", &DesignValues::secondaryTurns, ""},
    {"Alambre Secundario \xED ", &DesignValues::secondaryWireDiameter, "", 6},
};

// Entries 0-3 of the initial-data screen.
std::array<Text, 4> initialDataLines(const DesignValues& design);

// Shortens the three fields the calculated-data screen shows cut:
// primaryTurns to 7 characters, primaryWireDiameter and secondaryWireDiameter
// to 6, in that order.
void shortenShownFields(DesignValues& design);

// Entries 0-6 of the calculated-data screen, as the fields stand.
std::array<Text, 7> calculatedDataLines(const DesignValues& design);

}  // namespace dalmoret
