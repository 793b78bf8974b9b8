// SPDX-License-Identifier: MIT
#include "hosts/window/window_bell.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dalmoret {
namespace {

// Builds the tone sample by sample: a sine scaled by a linear fade envelope, then rounded to 16
// bits.
constexpr double kAmplitude = 0.3 * 32767;
constexpr int kFadeMs = 5;

}  // namespace

std::vector<std::int16_t> bellSamples(int sampleRateHz) {
  if (sampleRateHz <= 0) return {};
  const int count = static_cast<int>(static_cast<long long>(sampleRateHz) * kBellDurationMs / 1000);
  // Below 200 Hz the quotient is 0, which would make the envelope divide by zero.
  const int fade = std::max(1, sampleRateHz * kFadeMs / 1000);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
  for (int index = 0; index < count; ++index) {
    // At 44100 Hz count is 8820 and fade 220, so the gain reaches 1 at index 220 and is 0 again at
    // 8819.
    const double envelope = std::min(
        {1.0, static_cast<double>(index) / fade, static_cast<double>(count - 1 - index) / fade});
    const double phase = 2 * std::numbers::pi * kBellFrequencyHz * index / sampleRateHz;
    samples[static_cast<std::size_t>(index)] =
        static_cast<std::int16_t>(std::lround(kAmplitude * envelope * std::sin(phase)));
  }
  return samples;
}

}  // namespace dalmoret
