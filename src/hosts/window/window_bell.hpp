// SPDX-License-Identifier: MIT
#pragma once

// The bell's tone, as samples. Pure, so it is tested without a sound device.

#include <cstdint>
#include <vector>

namespace dalmoret {

constexpr int kBellFrequencyHz = 800;
constexpr int kBellDurationMs = 200;

// One ring of the bell at `sampleRateHz` samples a second, mono, signed 16-bit:
// a sine of kBellFrequencyHz for kBellDurationMs, faded in and out over a few
// milliseconds so it starts and stops without a click.
std::vector<std::int16_t> bellSamples(int sampleRateHz);

}  // namespace dalmoret
