// SPDX-License-Identifier: MIT
#pragma once

// The run-time error number an action raises, for tests of failing operations.

#include <functional>

#include "runtime/run_error.hpp"

namespace dalmoret::support {

// The number of the RunError `action` raises, or 0 when it returns normally.
inline int runErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunError& error) {
    return error.number;
  }
  return 0;
}

}  // namespace dalmoret::support
