// SPDX-License-Identifier: MIT
#pragma once

namespace dalmoret {

// The number of times the program's operator new has run so far.
int heapAllocations();

}  // namespace dalmoret
