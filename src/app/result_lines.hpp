#pragma once

#include <array>

#include "design/design_values.hpp"
#include "runtime/text.hpp"

namespace dalmoret {

// Shortens the number text of `field` to `maximumLength` characters by
// truncation and stores the value read back from it. A text that fits is left
// alone.
void fitNumber(float& field, int maximumLength);

// Entries 0-3 of the initial-data screen: label + numberText + unit.
std::array<Text, 4> initialDataLines(const DesignValues& design);

// Shortens the three fields the calculated-data screen shows cut:
// primaryTurns to 7 characters, primaryWireDiameter and secondaryWireDiameter
// to 6, in that order.
void shortenShownFields(DesignValues& design);

// Entries 0-6 of the calculated-data screen, as the fields stand.
std::array<Text, 7> calculatedDataLines(const DesignValues& design);

}  // namespace dalmoret
