// SPDX-License-Identifier: MIT
#include "hosts/common/poll_pacer.hpp"

#include <algorithm>

namespace dalmoret {

PollPacer::Clock::duration PollPacer::emptyPoll(Clock::time_point now, bool screenChanged) {
  // Time the program spent busy between polls counts as spent.
  pacedUntil = std::max(pacedUntil, now) + kEmptyPollShare;
  const Clock::duration ahead = pacedUntil - now;
  const Clock::duration longestAhead = screenChanged ? kShortestSleep : kLongestRunAhead;
  return ahead >= longestAhead ? ahead : Clock::duration::zero();
}

void PollPacer::keyTaken(Clock::time_point now) { pacedUntil = now; }

}  // namespace dalmoret
