// SPDX-License-Identifier: MIT
#pragma once

// Parsed<T> is Result<T> under the name parsers first used; include
// runtime/result.hpp in new code.

#include "runtime/result.hpp"
