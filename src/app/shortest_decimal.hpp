#pragma once

#include <string>

namespace dalmoret {

// The shortest decimal that reads back as `value`, as std::to_chars writes it
// without a format: fixed form ("0.5", "1833", "123456792") or exponent form
// ("1e+10", "2.5e-05"), whichever is shorter, fixed on a tie. Here because
// not every standard library the program is built with has the floating-point
// std::to_chars (the browser build's has not).
std::string shortestDecimal(float value);

}  // namespace dalmoret
