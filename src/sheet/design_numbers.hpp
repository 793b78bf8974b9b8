// SPDX-License-Identifier: MIT
#pragma once

// Numbers of the winding design as text, for its writers: the shortest
// decimal that reads back as a double (programs), and a figure as people
// write it (a few places, trailing zeros dropped: 0.1, 6.3, 1833).

#include <cstddef>

namespace dalmoret {

inline constexpr std::size_t kDesignNumberRoom = 40;

// The shortest decimal that reads back as `value`; whole numbers without a
// point. Returns the count written at `at` (at most kDesignNumberRoom).
std::size_t writeShortestDouble(char* at, double value);

// `value` rounded to `places` decimals (0 to 6), trailing zeros and a bare point
// dropped, no exponent below 10^15 (the shortest form from there); "-0"
// never.
std::size_t writePeopleNumber(char* at, double value, int places);

}  // namespace dalmoret
