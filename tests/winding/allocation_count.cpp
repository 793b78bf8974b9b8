// SPDX-License-Identifier: MIT
// The test program's own operator new and delete, which count the
// allocations so that a test can tell that a computation made none.

#include "winding/allocation_count.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<int> allocationCount{0};
}  // namespace

namespace dalmoret {
int heapAllocations() { return allocationCount.load(); }
}  // namespace dalmoret

// Both sides are malloc and free, which the compiler cannot pair with the
// operators it replaces.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++allocationCount;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
#pragma GCC diagnostic pop
