// SPDX-License-Identifier: MIT
#pragma once

// What the fuzz targets share: the libFuzzer entry point every target
// defines, and a failed property ending the run the way a memory error does,
// so that libFuzzer keeps the input that shows it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace dalmoret::fuzz {

// Ends the run when `holds` is false, naming the property.
inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property failed: %s\n", property);
  std::abort();
}

}  // namespace dalmoret::fuzz
