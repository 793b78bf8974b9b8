// SPDX-License-Identifier: MIT
#pragma once

// The winding sheet's numbers as text. For programs, 12 significant digits,
// written by whole-number arithmetic so that every build (the browser's
// included) writes the same digits; for people, the decimals a builder can
// use, with a point, as the program's screens write them. Each writer needs
// room for kNumberRoom characters, and may use all of it.

#include <cstddef>
#include <string>

#include "runtime/text_writer.hpp"

namespace dalmoret {

inline constexpr std::size_t kNumberRoom = 32;  // one number, either form

// Program form: 12 significant digits, trailing zeros dropped, fixed form
// from 1e-5 to below 1e15, else "1.5e+20"; 0 for zero.
TextWriter writeNumber(TextWriter out, double value);
void appendNumber(std::string& text, double value);

// People form: `decimals` places after the point, as writeFixed writes them
// where that form holds (fitsFixedForm), else as writeNumber.
TextWriter writeSheetFixed(TextWriter out, double value, int decimals);
void appendSheetFixed(std::string& text, double value, int decimals);

// The forms of the sheet's own figures, each writing what the form above it
// writes, made for the values a sheet holds: writeSheetFixed with 0 to 3
// decimals known where it is called; a count (turns, layers, strands,
// gauges) as writeNumber writes it; `digits` significant digits in fixed
// form, for values that span decades (resistances).
template <int decimals>
TextWriter writeFixedPlaces(TextWriter out, double value);
TextWriter writeCount(TextWriter out, double value);
TextWriter writeSignificant(TextWriter out, double value, int digits);

}  // namespace dalmoret
