// SPDX-License-Identifier: MIT
#include "hosts/common/poll_pacer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace dalmoret {
namespace {

using Clock = PollPacer::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// A program at a key prompt that changes its screen every 700 polls, each
// poll taking a microsecond, on a host that sleeps as long as it is told.
struct BlinkingPrompt {
  PollPacer pacer;
  Clock::time_point now{};
  int polls = 0;
  int sleeps = 0;
  std::vector<Clock::time_point> changesShown;

  void run(int count) {
    bool changed = false;
    for (int poll = 0; poll < count; ++poll) {
      if (++polls % 700 == 0) changed = true;
      now += microseconds(1);
      const Clock::duration sleep = pacer.emptyPoll(now, changed);
      if (sleep > Clock::duration::zero()) {
        ++sleeps;
        now += sleep;
      }
      if (changed) changesShown.push_back(now);
      changed = false;
    }
  }
};

TEST(PollPacer, BlinkPhasesLastHalfASecondWithTwoSleepsASecond) {
  BlinkingPrompt prompt;
  prompt.run(7000);
  ASSERT_EQ(prompt.changesShown.size(), 10u);
  for (std::size_t phase = 1; phase < prompt.changesShown.size(); ++phase) {
    const auto length = prompt.changesShown[phase] - prompt.changesShown[phase - 1];
    EXPECT_GE(length, milliseconds(489)) << phase;
    EXPECT_LE(length, milliseconds(491)) << phase;
  }
  // Ten phases of about 0.49 s: one sleep each.
  EXPECT_EQ(prompt.sleeps, 10);
}

TEST(PollPacer, WhatAKeyBringsIsShownAtOnce) {
  BlinkingPrompt prompt;
  prompt.run(650);  // the polls ran far ahead of real time
  prompt.pacer.keyTaken(prompt.now);
  EXPECT_EQ(prompt.pacer.emptyPoll(prompt.now, true), Clock::duration::zero());
}

TEST(PollPacer, TimeSpentBusyCountsAsSpent) {
  PollPacer pacer;
  Clock::time_point now{};
  for (int poll = 0; poll < 100; ++poll) {
    // Each poll follows a millisecond of work: never ahead, never asleep.
    now += milliseconds(1);
    EXPECT_EQ(pacer.emptyPoll(now, poll % 2 == 0), Clock::duration::zero()) << poll;
  }
}

}  // namespace
}  // namespace dalmoret
