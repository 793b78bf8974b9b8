// SPDX-License-Identifier: MIT
#pragma once

// A plain, slow numberText kept to check the fast one against: it takes the
// sixteen digits from the C library's correctly rounded printf and rounds them
// to seven digits as text.

#include "runtime/text.hpp"

namespace dalmoret {

// Exactly numberText(value), for finite values.
Text numberTextReference(float value);

}  // namespace dalmoret
