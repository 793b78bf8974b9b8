#pragma once

#include <array>

#include "design/design_values.hpp"
#include "screen/text.hpp"

namespace dalmoret {

// Shortens the number text of `field` to `maximumLength` characters by
// truncation and stores the value read back from it. A text that fits is left
// alone.
void fitNumber(float& field, int maximumLength);

// Entries 0-3 of the initial-data screen: label + numberText + unit.
std::array<Text, 4> initialDataLines(const DesignValues& design);

// Entries 0-6 of the calculated-data screen. Shortens primaryTurns (7),
// primaryWireDiameter (6) and secondaryWireDiameter (6) in `design` first.
std::array<Text, 7> calculatedDataLines(DesignValues& design);

}  // namespace dalmoret
