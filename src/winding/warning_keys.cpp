// SPDX-License-Identifier: MIT
#include "winding/winding_design.hpp"

namespace dalmoret {

// Holds the text keys of the design warnings by position, so order matters: windowTight is entry
// 0, screensDiffer entry 13.
const std::array<const char*, kDesignWarningCount> kWarningKeys = {
    "windowTight",  "windowOverfull",     "hot",          "noFit",
    "lowOutput",    "highOutput",         "hazardousSecondary", "mainsPrimary",
    "capacitorOverRange", "thickWire",    "fineWire",     "highFlux",
    "manyStrands",  "screensDiffer",
};

}  // namespace dalmoret
