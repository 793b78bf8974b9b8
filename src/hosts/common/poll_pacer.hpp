// SPDX-License-Identifier: MIT
#pragma once

// Pacing of a program that waits by polling for keys. Its waits count polls:
// the key prompt blinks every 700 polls. Each empty poll stands for
// kEmptyPollShare of real time, so a phase of 700 polls lasts about half a
// second on any machine while the program itself takes almost no processor
// time. Empty polls run free; the host sleeps on its input only where real
// time must catch up with the polls' share: before it shows a screen the
// program changed, so that each change appears at its time, and once the
// polls have run a whole blink phase ahead. A waiting program then wakes
// about twice a second. A key ends the sleep at once, and once a key is
// taken the polls' time starts again from the present, so what the program
// shows in answer is shown at once.

#include <chrono>

namespace dalmoret {

class PollPacer {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr Clock::duration kEmptyPollShare = std::chrono::microseconds(700);
  // How far the polls may run ahead of real time with nothing new to show.
  static constexpr Clock::duration kLongestRunAhead = std::chrono::milliseconds(490);
  // A changed screen this close to its time is shown at once.
  static constexpr Clock::duration kShortestSleep = std::chrono::milliseconds(2);

  // For a poll that found no key. `screenChanged`: the program's screen is
  // not the one shown. Returns how long the host sleeps on its input before
  // it shows the screen (if changed) and returns; zero: no sleep.
  Clock::duration emptyPoll(Clock::time_point now, bool screenChanged);

  // For a poll that returns a key.
  void keyTaken(Clock::time_point now);

 private:
  Clock::time_point pacedUntil{};
};

}  // namespace dalmoret
