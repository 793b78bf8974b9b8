// SPDX-License-Identifier: MIT
// Checks numberText against its plain reference for every non-negative finite
// single (2,139,095,040 values) and for a sample of negative ones, on several
// threads. Prints each mismatch (the first few) and the time. With --carries
// it also counts the values whose eighth digit becomes a 5 only through the
// rounding at the sixteenth (twice as slow: a second printf for each value).
//
//   number_text_check [--threads N] [--negative-stride S] [--carries]
//
// Exit status 0 when every value agrees, 1 otherwise, 2 for a bad argument.

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/number.hpp"
#include "support/number_text_reference.hpp"

namespace {

constexpr std::uint64_t kFirstNonFinite = 0x7f800000;  // +infinity
constexpr std::uint64_t kNegativeBit = 0x80000000;
constexpr std::uint64_t kBlock = 1 << 20;  // values a thread takes at a time
constexpr int kMismatchesShown = 20;

std::mutex printLock;

// True when |value| printed with 16 digits has "5" as its eighth digit and
// zeros after it, while its exact digits after the seventh lie below one
// half: the values that round up only because of the rounding at the 16th.
bool roundsUpThroughTheSixteenthDigit(float value) {
  char sixteen[40];
  std::snprintf(sixteen, sizeof sixteen, "%.15e", std::fabs(static_cast<double>(value)));
  // "d.ddddddd5000000000e+XX": digits 8 to 16 are characters 8 to 16.
  if (std::strncmp(sixteen + 8, "500000000", 9) != 0) return false;
  char exact[80];
  std::snprintf(exact, sizeof exact, "%.60e", std::fabs(static_cast<double>(value)));
  return exact[8] == '4';
}

struct Tally {
  std::atomic<std::uint64_t> checked{0};
  std::atomic<std::uint64_t> mismatches{0};
  std::atomic<std::uint64_t> sixteenthDigitCarries{0};
};

void checkValue(std::uint32_t bits, bool countCarries, Tally& tally) {
  const float value = std::bit_cast<float>(bits);
  char fast[dalmoret::kLongestNumberText];
  const dalmoret::TextWriter written =
      dalmoret::writeNumberText(dalmoret::TextWriter(fast, dalmoret::kLongestNumberText), value);
  const std::string fastText(fast, written.position());
  const std::string reference = dalmoret::numberTextReference(value);
  if (fastText != reference) {
    if (tally.mismatches.fetch_add(1) < kMismatchesShown) {
      std::lock_guard<std::mutex> lock(printLock);
      std::printf("MISMATCH %a (0x%08x): \"%s\", reference \"%s\"\n", static_cast<double>(value),
                  bits, fastText.c_str(), reference.c_str());
    }
  }
  if (countCarries && roundsUpThroughTheSixteenthDigit(value)) {
    if (tally.sixteenthDigitCarries.fetch_add(1) < kMismatchesShown) {
      std::lock_guard<std::mutex> lock(printLock);
      std::printf("carried at the 16th digit: %a gives \"%s\"\n", static_cast<double>(value),
                  reference.c_str());
    }
  }
}

int parseCount(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || value < 1 || value > 1'000'000) return -1;
  return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
  int threads = static_cast<int>(std::thread::hardware_concurrency());
  int negativeStride = 97;
  bool countCarries = false;
  for (int index = 1; index < argc; ++index) {
    const std::string option = argv[index];
    if (option == "--carries") {
      countCarries = true;
      continue;
    }
    const int value = index + 1 < argc ? parseCount(argv[index + 1]) : -1;
    if ((option == "--threads" || option == "--negative-stride") && value > 0) {
      (option == "--threads" ? threads : negativeStride) = value;
      ++index;
    } else {
      std::fprintf(stderr,
                   "usage: number_text_check [--threads N] [--negative-stride S] [--carries]\n");
      return 2;
    }
  }
  if (threads < 1) threads = 1;

  Tally tally;
  std::atomic<std::uint64_t> nextBlock{0};
  const auto started = std::chrono::steady_clock::now();
  auto work = [&] {
    for (;;) {
      const std::uint64_t first = nextBlock.fetch_add(kBlock);
      if (first >= kFirstNonFinite) return;
      const std::uint64_t last = std::min(first + kBlock, kFirstNonFinite);
      std::uint64_t count = 0;
      for (std::uint64_t bits = first; bits < last; ++bits) {
        checkValue(static_cast<std::uint32_t>(bits), countCarries, tally);
        ++count;
        if (bits % static_cast<std::uint64_t>(negativeStride) == 0) {
          checkValue(static_cast<std::uint32_t>(bits | kNegativeBit), countCarries, tally);
          ++count;
        }
      }
      tally.checked += count;
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(threads));
  for (int index = 0; index < threads; ++index) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;

  std::printf(
      "%llu values checked (every non-negative finite single and every %dth negative one) on %d "
      "threads in %.1f s: %llu mismatches\n",
      static_cast<unsigned long long>(tally.checked.load()), negativeStride, threads,
      elapsed.count(), static_cast<unsigned long long>(tally.mismatches.load()));
  if (countCarries) {
    std::printf("%llu values round up only through the 16th digit\n",
                static_cast<unsigned long long>(tally.sixteenthDigitCarries.load()));
  }
  return tally.mismatches.load() == 0 ? 0 : 1;
}
