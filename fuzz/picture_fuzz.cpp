// SPDX-License-Identifier: MIT
// A picture file of any content, read and drawn; its length picks the
// picture mode (1, 2 or none). Run-time errors are the program's answers; a
// memory error or a colour number off the four colours is a fault.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "fuzz_input.hpp"
#include "picture/picture.hpp"
#include "runtime/run_error.hpp"
#include "screen/screen.hpp"

namespace {

std::string scratchDirectory;

void removeScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(scratchDirectory, ignored);
}

// The file is written in a directory of its own, made once and removed when
// the run ends.
void enterScratchDirectory() {
  if (!scratchDirectory.empty()) return;
  std::string pattern =
      (std::filesystem::temp_directory_path() / "dalmoret-picture-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  scratchDirectory = pattern;
  std::atexit(removeScratchDirectory);
  std::filesystem::current_path(scratchDirectory);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  enterScratchDirectory();
  const float modes[] = {1, 2, 0};
  const float mode = modes[size % 3];
  {
    std::ofstream file("fuzz.cga", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  dalmoret::screenState() = dalmoret::ScreenState{};
  dalmoret::setScreenMode(1);
  try {
    (void)dalmoret::drawPicture("fuzz.cga", mode);
  } catch (const dalmoret::RunError&) {
  }
  // Or-ed together rather than compared one by one, which would make the
  // fuzzer trace 64000 comparisons a run.
  unsigned allPixels = 0;
  for (const std::uint8_t pixel : dalmoret::screenState().pixels) allPixels |= pixel;
  dalmoret::fuzz::require(allPixels <= 3, "every pixel holds a colour number 0-3");
  return 0;
}
