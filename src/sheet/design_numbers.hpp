// SPDX-License-Identifier: MIT
#pragma once

// A figure of the winding design as people write it, for its sheets: a few
// places, trailing zeros dropped (0.1, 6.3, 1833). Programs get the kit's
// shortest decimal (runtime/decimal_text.hpp).

#include <cstddef>

#include "runtime/text_writer.hpp"

namespace dalmoret {

// The most a figure of either form takes.
inline constexpr std::size_t kDesignNumberRoom = 40;

// `value` rounded to `places` decimals (0 to 6), trailing zeros and a bare point
// dropped, no exponent below 10^15 (the shortest form from there); "-0"
// never. Needs kDesignNumberRoom bytes of room.
TextWriter writePeopleNumber(TextWriter out, double value, int places);

}  // namespace dalmoret
