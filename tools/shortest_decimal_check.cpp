// SPDX-License-Identifier: MIT
// Checks the fast shortest decimal against std::to_chars for every
// finite single of both signs (4,278,190,080 values), on several threads.
//
//   shortest_decimal_check [--threads N]
//
// Exit status 0 when every value agrees, 1 otherwise, 2 for a bad argument.

#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runtime/decimal_text.hpp"

namespace {

// One past the largest 32-bit pattern, so the counters compared with it must be 64 bits wide; a
// 32-bit one would wrap to 0 and never reach it.
constexpr std::uint64_t kAllPatterns = std::uint64_t{1} << 32;
// Divides the 2^32 patterns evenly into 4096 blocks, so the inner loop needs no clamp at the end
// of the last block.
constexpr std::uint64_t kBlock = 1 << 20;
constexpr int kMismatchesShown = 20;

}  // namespace

int main(int argc, char** argv) {
  int threads = static_cast<int>(std::thread::hardware_concurrency());
  if (argc == 3 && std::string(argv[1]) == "--threads") {
    threads = std::atoi(argv[2]);
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: shortest_decimal_check [--threads N]\n");
    return 2;
  }
  // hardware_concurrency may return 0, and atoi gives 0 for text that is not a number. With no
  // worker nothing would be compared, and the exit status would still be 0.
  if (threads < 1) threads = 1;

  std::atomic<std::uint64_t> nextBlock{0};
  std::atomic<std::uint64_t> checked{0};
  std::atomic<std::uint64_t> mismatches{0};
  std::mutex printLock;
  const auto started = std::chrono::steady_clock::now();
  auto work = [&] {
    for (;;) {
      // Each block goes to exactly one thread. Every worker overshoots the end once before it
      // returns, which 64 bits hold easily.
      const std::uint64_t first = nextBlock.fetch_add(kBlock);
      if (first >= kAllPatterns) return;
      std::uint64_t count = 0;
      for (std::uint64_t bits = first; bits < first + kBlock; ++bits) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        // Skips infinities and NaNs of both signs: 2 * 2^23 = 16,777,216 patterns, which leaves
        // the 4,278,190,080 counted.
        if (!std::isfinite(value)) continue;
        char fast[dalmoret::kLongestShortestSingle];
        char reference[32];
        const dalmoret::TextWriter written = dalmoret::writeShortestDecimal(
            dalmoret::TextWriter(fast, dalmoret::kLongestShortestSingle), value);
        // std::to_chars writes no terminator, so both texts are views with a length taken from the
        // end pointer, and are printed with a precision.
        const std::string_view fastText(fast, static_cast<std::size_t>(written.position() - fast));
        const std::string_view referenceText(
            reference,
            static_cast<std::size_t>(
                std::to_chars(reference, reference + sizeof reference, value).ptr - reference));
        ++count;
        // The fetch_add runs only when the texts differ, so it counts every mismatch, while its
        // previous value limits printing to the first 20.
        if (fastText != referenceText && mismatches.fetch_add(1) < kMismatchesShown) {
          std::lock_guard<std::mutex> lock(printLock);
          std::printf("MISMATCH %a (0x%08x): \"%.*s\", std::to_chars \"%.*s\"\n",
                      static_cast<double>(value), static_cast<unsigned>(bits),
                      static_cast<int>(fastText.size()), fastText.data(),
                      static_cast<int>(referenceText.size()), referenceText.data());
        }
      }
      // Added once per block, so the threads seldom contend for the shared counter.
      checked += count;
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(threads));
  for (int index = 0; index < threads; ++index) workers.emplace_back(work);
  // The workers use main's locals by reference, so they must all finish before the totals are
  // read.
  for (std::thread& worker : workers) worker.join();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
  std::printf("%llu finite singles checked on %d threads in %.1f s: %llu mismatches\n",
              static_cast<unsigned long long>(checked.load()), threads, elapsed.count(),
              static_cast<unsigned long long>(mismatches.load()));
  return mismatches.load() == 0 ? 0 : 1;
}
