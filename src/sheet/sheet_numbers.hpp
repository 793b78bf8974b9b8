// SPDX-License-Identifier: MIT
#pragma once

// The winding sheet's numbers as text. For programs, 12 significant digits,
// written by whole-number arithmetic so that every build (the browser's
// included) writes the same digits; for people, the decimals a builder can
// use, with a point, as the program's screens write them. The writers put
// their text at `at` and return its end; the caller gives them room for the
// most they write, and they may use all that room.

#include <cstddef>
#include <string>

namespace dalmoret {

inline constexpr std::size_t kNumberRoom = 32;  // one number, either form

// Program form: 12 significant digits, trailing zeros dropped, fixed form
// from 1e-5 to below 1e15, else "1.5e+20"; 0 for zero.
char* writeNumber(char* at, double value);
void appendNumber(std::string& out, double value);

// People form: `decimals` places after the point, 0 to 19 (large values,
// and places that no whole number of 52 bits could hold, as writeNumber).
char* writeFixed(char* at, double value, int decimals);
void appendFixed(std::string& out, double value, int decimals);

// The forms of the sheet's own figures, each writing what the form above it
// writes, made for the values a sheet holds: writeFixed with 0 to 3
// decimals known where it is called; a count (turns, layers, strands,
// gauges) as writeNumber writes it; `digits` significant digits in fixed
// form, for values that span decades (resistances).
template <int decimals>
char* writeFixedPlaces(char* at, double value);
char* writeCount(char* at, double value);
char* writeSignificant(char* at, double value, int digits);

// Lets `write` put at most `room` bytes at the end of `out`.
template <typename Write>
void appendWritten(std::string& out, std::size_t room, Write write) {
  const std::size_t start = out.size();
  out.resize(start + room);
  char* const begin = out.data();
  out.resize(static_cast<std::size_t>(write(begin + start) - begin));
}

// A field of the JSON object: a number, or a value that may be absent.

}  // namespace dalmoret
