#pragma once

#include <string>

namespace dalmoret {

// The shortest decimal that reads back as `value`, as std::to_chars writes it
// without a format: fixed form ("0.5", "1833", "123456792") or exponent form
// ("1e+10", "2.5e-05"), whichever is shorter, fixed on a tie. std::to_chars
// where the standard library has it for floating point, else
// shortestDecimalWritten (the browser build's library lacks it).
std::string shortestDecimal(float value);

// The same written out with snprintf and strtof.
std::string shortestDecimalWritten(float value);

}  // namespace dalmoret
