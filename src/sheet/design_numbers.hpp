// SPDX-License-Identifier: MIT
#pragma once

// A figure of the winding design as people write it, for its sheets: a few
// places, trailing zeros dropped (0.1, 6.3, 1833). Programs get the kit's
// shortest decimal (runtime/decimal_text.hpp). And the small tools the
// sheet's writers share: a run of texts and figures written in a row, and a
// part written within a room of its own.

#include <cstddef>
#include <string_view>

#include "runtime/decimal_text.hpp"
#include "runtime/text_writer.hpp"

namespace dalmoret {

// The most a figure of either form takes.
inline constexpr std::size_t kDesignNumberRoom = 40;

// `value` rounded to `places` decimals (0 to 6), trailing zeros and a bare point
// dropped, no exponent below 10^15 (the shortest form from there); "-0"
// never. Needs kDesignNumberRoom bytes of room.
TextWriter writePeopleNumber(TextWriter out, double value, int places);

// A whole number of an int, its "-" first where it is below zero. Needs
// kWholeNumberRoom bytes of room.
inline constexpr std::size_t kWholeNumberRoom = 1 + kLongestWhole;
inline TextWriter writeWholeNumber(TextWriter out, int value) {
  static_cast<void>(out.reserve(kWholeNumberRoom));
  if (value < 0) out.put('-');
  const std::int64_t wide = value;
  return writeWhole(out, static_cast<std::uint64_t>(wide < 0 ? -wide : wide));
}

// Texts and figures written one after the other, as a sentence or a cell is
// put together: each figure needs its room (kDesignNumberRoom), a text its
// length.
class TextRun {
 public:
  explicit TextRun(TextWriter start) : out(start) {}
  TextRun& text(std::string_view part) {
    out.put(part);
    return *this;
  }
  TextRun& number(double value, int places) {
    out = writePeopleNumber(out, value, places);
    return *this;
  }
  TextRun& whole(int value) {
    out = writeWholeNumber(out, value);
    return *this;
  }
  TextWriter end() const { return out; }
  // The run ended by a line feed.
  TextWriter endLine() {
    out.put('\n');
    return out;
  }

 private:
  TextWriter out;
};

// Lets `write` (TextWriter -> TextWriter) write at most `room` bytes at the
// writer's position: builds that check the text's room stop where it writes
// more than it said it would.
template <typename Write>
TextWriter writeWithin(TextWriter out, std::size_t room, Write write) {
  char* const start = out.reserve(room);
  out.advanceTo(write(TextWriter(start, room)).position());
  return out;
}

}  // namespace dalmoret
