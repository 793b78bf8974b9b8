// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

namespace dalmoret {

// The longest shortest decimal: "-1.17549435e-38".
inline constexpr std::size_t kLongestShortestDecimal = 15;

// The shortest decimal that reads back as `value`, as std::to_chars writes it
// without a format: fixed form ("0.5", "1833", "123456792") or exponent form
// ("1e+10", "2.5e-05"), whichever is shorter, fixed on a tie. Worked out in
// whole-number arithmetic, several times faster than the standard library,
// and also where the library lacks it (the browser build). Writes to `out`,
// which has room for kLongestShortestDecimal characters; returns the count.
std::size_t writeShortestDecimal(float value, char* out);
std::string shortestDecimal(float value);

// The same written out with snprintf and strtof: slow and plain, kept to
// check the fast one against.
std::string shortestDecimalWritten(float value);

}  // namespace dalmoret
