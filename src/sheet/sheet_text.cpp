// SPDX-License-Identifier: MIT
#include "sheet/sheet_text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace dalmoret {

namespace {

constexpr int kProgramDigits = 12;
constexpr std::int64_t kDigitsTop = 1'000'000'000'000;  // 10^kProgramDigits
constexpr int kLeastFixedExponent = -5;
constexpr int kFixedExponentEnd = 15;
// The longest sentence: the estimate line or a warning.
constexpr std::size_t kSentenceRoom = 1024;

// 10^k for k from 0 to 22, each exact in a double.
constexpr std::array<double, 23> kPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
};

// value × 10^power, in at most a few correctly rounded steps.
double scaleByTen(double value, int power) {
  constexpr int kTop = 22;
  while (power > kTop) {
    value *= kPowersOfTen[kTop];
    power -= kTop;
  }
  while (power < -kTop) {
    value /= kPowersOfTen[kTop];
    power += kTop;
  }
  return power >= 0 ? value * kPowersOfTen[static_cast<std::size_t>(power)]
                    : value / kPowersOfTen[static_cast<std::size_t>(-power)];
}

// scaleByTen(1, k) for k from -22 to 22, made when the program is compiled
// by the same correctly rounded operations.
constexpr int kLeastTableTen = -22;
constexpr int kMostTableTen = 22;
constexpr std::array<double, kMostTableTen - kLeastTableTen + 1> kTensToThe = [] {
  std::array<double, kMostTableTen - kLeastTableTen + 1> tens{};
  for (int power = kLeastTableTen; power <= kMostTableTen; ++power) {
    tens[static_cast<std::size_t>(power - kLeastTableTen)] =
        power >= 0 ? kPowersOfTen[static_cast<std::size_t>(power)]
                   : 1 / kPowersOfTen[static_cast<std::size_t>(-power)];
  }
  return tens;
}();
double tenToThe(int power) { return kTensToThe[static_cast<std::size_t>(power - kLeastTableTen)]; }

// The decimal exponent of a positive finite value: 10^e <= value < 10^(e+1).
int decimalExponent(double value) {
  // floor(e2 · log10 2) of the binary exponent e2, as 78913 / 2^18 gives it.
  constexpr int kMantissaBits = 52;
  constexpr int kExponentBias = 1023;
  std::uint64_t bits = 0;  // the browser's library has no std::bit_cast
  std::memcpy(&bits, &value, sizeof bits);
  const int binary = static_cast<int>(bits >> kMantissaBits & 0x7FFU) - kExponentBias;
  int exponent = (binary * 78913) >> 18;  // NOLINT(hicpp-signed-bitwise): floors, as C++20 says
  // The estimate is the exponent or one short of it. Within the table, one
  // step up without a branch (which way it goes depends on the value's
  // digits) and the same two comparisons as the search below makes.
  if (exponent >= kLeastTableTen && exponent + 1 <= kMostTableTen) {
    exponent += tenToThe(exponent + 1) <= value ? 1 : 0;
    if (exponent + 1 <= kMostTableTen && tenToThe(exponent + 1) > value &&
        tenToThe(exponent) <= value) {
      return exponent;
    }
  }
  while (scaleByTen(1, exponent + 1) <= value) ++exponent;
  while (scaleByTen(1, exponent) > value) --exponent;
  return exponent;
}

// The nearest whole number of a value from 0 to 2^52, ties to even: adding
// and taking away 2^52 leaves no fraction, in every build alike.
std::int64_t roundedPositive(double value) {
  constexpr double kNoFraction = 0x1p52;
  return static_cast<std::int64_t>(value + kNoFraction - kNoFraction);
}

// "00" to "99".
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t pair = 0; pair < 100; ++pair) {
    pairs[2 * pair] = static_cast<char>('0' + pair / 10);
    pairs[2 * pair + 1] = static_cast<char>('0' + pair % 10);
  }
  return pairs;
}();

// 10^k for k from 0 to 19, as whole numbers.
constexpr std::array<std::uint64_t, 20> kWholePowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

// How many digits a whole number has, 1 for zero: its bit width · 1233 / 4096
// is the count of a power of two, which a value of that width reaches or
// falls one short of. (The lowest bit set changes no comparison with an even
// power of ten, and makes zero count as one.)
int digitCount(std::uint64_t value) {
  const std::uint64_t odd = value | 1U;
  const auto estimate = static_cast<std::size_t>((64 - std::countl_zero(odd)) * 1233 >> 12);
  return static_cast<int>(estimate) + (odd >= kWholePowersOfTen[estimate] ? 1 : 0);
}

// Short texts are made in a 64-bit word and stored with one write of eight
// bytes, the first character in the lowest byte, as memory holds it on the
// machines the program is built for (x86-64 and WebAssembly).
static_assert(std::endian::native == std::endian::little, "texts are built in little-endian words");
constexpr std::uint64_t kZeroCharacters = 0x3030303030303030U;  // "00000000"

char* putWord(char* at, std::uint64_t word) {
  std::memcpy(at, &word, sizeof word);
  return at;
}

// The digits of two values below 10^4, the first in the low half of
// `halves` and the second in the high half, as the eight bytes of a word,
// leading zeros included, each 0 to 9: their four pairs, then the eight
// digits are split off side by side within the word, by multiplications that
// divide exactly over these ranges (10486 / 2^20 for 100 below 10^4, 103 /
// 2^10 for 10 below 100).
[[gnu::always_inline]] inline std::uint64_t digitsOfHalves(std::uint64_t halves) {
  const std::uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007F0000007FU;
  const std::uint64_t pairs = hundreds | (halves - hundreds * 100) << 16;
  const std::uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F000FU;
  return tens | (pairs - tens * 10) << 8;
}

// The eight digits of a value below 10^8; its first four are value / 10^4,
// which the multiplication by 2^40 / 10^4 rounded up gives exactly over
// that range.
[[gnu::always_inline]] inline std::uint64_t eightDigits(std::uint64_t value) {
  const std::uint64_t upper = value * 109951163 >> 40;
  return digitsOfHalves(upper | (value - upper * 10000) << 32);
}

// A text in a word with a point put in before its character `place` (0 to
// 7); what is pushed past the word's end is lost.
std::uint64_t withPoint(std::uint64_t text, int place) {
  const auto shift = static_cast<unsigned>(8 * place);
  const std::uint64_t head = text & ((std::uint64_t{1} << shift) - 1);
  return head | std::uint64_t{'.'} << shift | (text >> shift << 8) << shift;
}

// The last `count` digits of `value`, leading zeros included, two at a time
// from their end; returns the end. For numbers too long for one word.
char* writeDigits(char* at, std::uint64_t value, int count) {
  const char* const pairs = kDigitPairs.data();
  char* const end = at + count;
  char* cursor = end;
  while (cursor - at >= 2) {
    cursor -= 2;
    std::memcpy(cursor, pairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (cursor != at) *at = static_cast<char>('0' + value % 10);
  return end;
}

// A whole number.
char* writeWhole(char* at, std::uint64_t value) {
  const int count = digitCount(value);
  if (count > 8) return writeDigits(at, value, count);
  const auto dropped = static_cast<unsigned>(8 * (8 - count));
  putWord(at, (eightDigits(value) + kZeroCharacters) >> dropped);
  return at + count;
}

// The rare forms of a figure (too large for one word, not a number), kept
// out of the lines the plain form writes in place.
[[gnu::noinline]] char* writeFixedOutOfLine(char* at, double value, int decimals);
[[gnu::noinline]] char* writeNumberOutOfLine(char* at, double value);

// writeFixed for 0 to 6 decimals: a figure below 10^7 in its last places,
// the usual case, is made in one word with the point in it, and its
// leading zeros are found in the word. Where `decimals` is known when the
// program is compiled, so is every shift.
[[gnu::always_inline]] inline char* writeFixedPlaces(char* at, double value, int decimals) {
  const auto places = static_cast<unsigned>(decimals);
  // Rounded to a whole number of its last places as roundedPositive does;
  // a figure below zero (which rounds to below zero here, or to zero when
  // no digit of it would show) is written out of line with its sign.
  const double rounded = value * kPowersOfTen[places] + 0x1p52 - 0x1p52;
  if (!(rounded >= 0 && rounded < 1e7)) return writeFixedOutOfLine(at, value, decimals);
  const auto scaled = static_cast<std::uint64_t>(static_cast<std::int64_t>(rounded));
  // Seven digits, the first in the lowest byte (the eighth, for 10^7, is a
  // zero); below 10^4, the usual case, from their two pairs.
  constexpr std::uint64_t kSevenZeros = kZeroCharacters >> 8;
  std::uint64_t text = 0;
  if (scaled < 10000) {
    const std::uint64_t hundreds = scaled * 5243 >> 19;  // scaled / 100 below 10^4
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    std::memcpy(&first, kDigitPairs.data() + 2 * hundreds, 2);
    std::memcpy(&last, kDigitPairs.data() + 2 * (scaled - 100 * hundreds), 2);
    text = (kSevenZeros & 0xFFFFFFU) | (first | std::uint64_t{last} << 16) << 24;
  } else {
    text = (eightDigits(scaled) >> 8) + kSevenZeros;
  }
  // The leading zeros dropped, as bits: the bytes before the first digit
  // that is not a zero, keeping at least the one before the point ("0.05"
  // from 5 with two decimals).
  const std::uint64_t unitsDigit = std::uint64_t{1} << (8 * (6 - places));
  const auto dropped =
      static_cast<unsigned>(std::countr_zero((text ^ kSevenZeros) | unitsDigit)) & ~7U;
  if (places > 0) {
    const unsigned point = 8 * (7 - places);
    text = (text & ((std::uint64_t{1} << point) - 1)) | std::uint64_t{'.'} << point |
           (text >> point) << (point + 8);
  }
  putWord(at, text >> dropped);
  return at + (places > 0 ? 8 : 7) - dropped / 8;
}

// The text of "00" to "99" as a word, the first digit in its lowest byte.
std::uint64_t digitPair(std::uint64_t pair) {
  std::uint16_t text = 0;
  std::memcpy(&text, kDigitPairs.data() + 2 * pair, 2);
  return text;
}

// writeFixed for 0 to 3 decimals known where it is called. A figure of at
// most four digits in all, most of them, is put together from its two digit
// pairs with the point between the right digits, and loses the leading
// zeros before the digit before the point; any other as the general form.
template <int decimals>
[[gnu::noinline]] char* writeFixedPlaces(char* at, double value) {
  static_assert(decimals >= 0 && decimals <= 3, "four digits at most in the short form");
  const double rounded = value * kPowersOfTen[decimals] + 0x1p52 - 0x1p52;  // as roundedPositive
  if (!(rounded >= 0 && rounded < 1e4)) return writeFixedPlaces(at, value, decimals);
  const auto scaled = static_cast<std::uint64_t>(static_cast<std::int64_t>(rounded));
  const std::uint64_t hundreds = scaled * 5243 >> 19;  // scaled / 100 below 10^4
  const std::uint64_t first = digitPair(hundreds);
  const std::uint64_t last = digitPair(scaled - 100 * hundreds);
  constexpr std::uint64_t kPoint = '.';
  std::uint64_t text = 0;
  std::size_t dropped = 0;        // leading zeros, at most those before the digit before the point
  if constexpr (decimals == 0) {  // "1234"
    text = first | last << 16;
    dropped = (scaled < 1000 ? 1U : 0U) + (scaled < 100 ? 1U : 0U) + (scaled < 10 ? 1U : 0U);
  } else if constexpr (decimals == 1) {  // "123.4"
    text = first | (last & 0xFFU) << 16 | kPoint << 24 | (last >> 8) << 32;
    dropped = (scaled < 1000 ? 1U : 0U) + (scaled < 100 ? 1U : 0U);
  } else if constexpr (decimals == 2) {  // "12.34"
    text = first | kPoint << 16 | last << 24;
    dropped = scaled < 1000 ? 1U : 0U;
  } else {  // "1.234"
    text = (first & 0xFFU) | kPoint << 8 | (first >> 8) << 16 | last << 24;
  }
  putWord(at, text >> (8 * dropped));
  return at + (decimals > 0 ? 5 : 4) - dropped;
}

// A figure that counts things (turns, layers, strands, gauges): a whole
// number below 10^7 in one word, as writeNumber writes it, one below 100
// (gauges, strands, most layers) straight from its digit pair; anything
// else by writeNumber itself.
[[gnu::always_inline]] inline char* writeCount(char* at, double value) {
  if (value >= 0 && value < 100) {
    const auto whole = static_cast<std::size_t>(value);
    if (static_cast<double>(whole) == value) {
      const std::size_t oneDigit = whole < 10 ? 1 : 0;
      std::memcpy(at, kDigitPairs.data() + 2 * whole + oneDigit, 2);
      return at + 2 - oneDigit;
    }
  }
  const double magnitude = std::fabs(value);
  if (magnitude + 0x1p52 - 0x1p52 == magnitude && magnitude < 1e7) {
    return writeFixedPlaces<0>(at, value);
  }
  return writeNumberOutOfLine(at, value);
}

// Text written at `at`; each writer returns the end of what it wrote.
char* put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// Text of a literal, copied in one piece of a known size.
template <std::size_t size>
char* put(char* at, const char (&text)[size]) {
  std::memcpy(at, text, size - 1);
  return at + size - 1;
}

// A short text kept in a fixed array, so that putting it down is one copy of
// a fixed size: the bytes past its end land in the writer's spare room.
struct FixedText {
  static constexpr std::size_t kRoom = 48;

  constexpr FixedText() = default;
  // The pieces one after the other; longer than kRoom is a mistake of the
  // program, and does not compile where the text is a constant.
  constexpr FixedText(std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces) {
      if (size + piece.size() > kRoom) throw std::length_error("a fixed text is too long");
      std::copy(piece.begin(), piece.end(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
      size += piece.size();
    }
  }

  std::array<char, kRoom> bytes{};
  std::size_t size = 0;
};

char* put(char* at, const FixedText& text) {
  std::memcpy(at, text.bytes.data(), FixedText::kRoom);
  return at + text.size;
}

// Blanks after a text of `shown` characters up to `width` (at most
// kPadRoom), at least one; all kPadRoom are put down, the spare ones in the
// writer's room.
constexpr std::size_t kPadRoom = 16;
char* padFrom(char* at, std::size_t shown, std::size_t width) {
  const std::size_t count = shown < width ? width - shown : 1;
  std::memset(at, ' ', kPadRoom);
  return at + count;
}

// `digits` significant digits in fixed form, for values that span decades.
[[gnu::noinline]] char* writeSignificant(char* at, double value, int digits) {
  if (value == 0 || !std::isfinite(value)) return writeFixed(at, value, 0);
  const int exponent = decimalExponent(std::fabs(value));
  const int decimals = exponent >= digits - 1 ? 0 : digits - 1 - exponent;
  switch (decimals) {
    case 0:
      return writeFixedPlaces<0>(at, value);
    case 1:
      return writeFixedPlaces<1>(at, value);
    case 2:
      return writeFixedPlaces<2>(at, value);
    case 3:
      return writeFixedPlaces<3>(at, value);
    default:
      break;
  }
  // A figure below 1, "0.00004088": "0." and zeros, then its last four
  // places from their two digit pairs, as writeFixed writes it.
  constexpr int kMostZeroed = 20;  // "0." and 22 zeros put down
  const double rounded =
      value * kPowersOfTen[static_cast<std::size_t>(std::min(decimals, 22))] + 0x1p52 - 0x1p52;
  if (decimals > kMostZeroed || !(rounded >= 0 && rounded < 1e4)) {
    return writeFixed(at, value, decimals);
  }
  constexpr std::uint64_t kZeroPoint = 0x3030303030302E30U;  // "0.000000"
  putWord(at, kZeroPoint);
  putWord(at + 8, kZeroCharacters);
  putWord(at + 16, kZeroCharacters);
  const auto scaled = static_cast<std::uint64_t>(static_cast<std::int64_t>(rounded));
  const std::uint64_t hundreds = scaled * 5243 >> 19;  // scaled / 100 below 10^4
  char* const end = at + 2 + decimals;
  putWord(end - 4, digitPair(hundreds) | digitPair(scaled - 100 * hundreds) << 16);
  return end;
}

// Lets `write` put at most `room` bytes at the end of `out`.
template <typename Write>
void appendWritten(std::string& out, std::size_t room, Write write) {
  const std::size_t start = out.size();
  out.resize(start + room);
  char* const begin = out.data();
  out.resize(static_cast<std::size_t>(write(begin + start) - begin));
}

// A field of the JSON object: a number, or a value that may be absent.
template <typename Record>
struct FieldKey {
  constexpr FieldKey(std::string_view name, double Record::*value,
                     std::optional<double> Record::*optional)
      : key(name), quoted{"\"", name, "\":"}, number(value), maybe(optional) {}

  std::string_view key;
  FixedText quoted;  // "key":
  double Record::*number;
  std::optional<double> Record::*maybe;
};
using SheetKey = FieldKey<WindingSheet>;
using WindingKey = FieldKey<SheetWinding>;

constexpr SheetKey kCoreKeys[] = {
    {"frequency", &WindingSheet::frequency, nullptr},
    {"stackHeight", &WindingSheet::stackHeight, nullptr},
    {"windowWidth", &WindingSheet::windowWidth, nullptr},
    {"windowHeight", &WindingSheet::windowHeight, nullptr},
    {"laminationWidth", &WindingSheet::laminationWidth, nullptr},
    {"laminationHeight", &WindingSheet::laminationHeight, nullptr},
    {"ironMass", &WindingSheet::ironMass, nullptr},
    {"fluxDensity", &WindingSheet::fluxDensity, nullptr},
};

constexpr SheetKey kOutputKeys[] = {
    {"windowUse", &WindingSheet::windowUse, nullptr},
    {"copperFill", &WindingSheet::copperFill, nullptr},
    {"copperLoss", &WindingSheet::copperLoss, nullptr},
    {"ironLoss", &WindingSheet::ironLoss, nullptr},
    {"noLoadVoltage", &WindingSheet::noLoadVoltage, nullptr},
    {"fullLoadVoltage", &WindingSheet::fullLoadVoltage, nullptr},
    {"regulation", nullptr, &WindingSheet::regulation},
    {"compensatedSecondaryTurns", nullptr, &WindingSheet::compensatedSecondaryTurns},
    {"efficiency", nullptr, &WindingSheet::efficiency},
    {"temperatureRise", &WindingSheet::temperatureRise, nullptr},
    {"primaryFuse", nullptr, &WindingSheet::primaryFuse},
    {"secondaryFuse", nullptr, &WindingSheet::secondaryFuse},
};

constexpr WindingKey kWindingKeys[] = {
    {"turns", &SheetWinding::turns, nullptr},
    {"requiredDiameter", &SheetWinding::requiredDiameter, nullptr},
    {"wireDiameter", &SheetWinding::wireDiameter, nullptr},
    {"strands", &SheetWinding::strands, nullptr},
    {"overallDiameter", &SheetWinding::overallDiameter, nullptr},
    {"awg", nullptr, &SheetWinding::awg},
    {"swg", nullptr, &SheetWinding::swg},
    {"turnsPerLayer", &SheetWinding::turnsPerLayer, nullptr},
    {"layers", &SheetWinding::layers, nullptr},
    {"build", &SheetWinding::build, nullptr},
    {"meanTurn", &SheetWinding::meanTurn, nullptr},
    {"length", &SheetWinding::length, nullptr},
    {"resistance20", &SheetWinding::resistance20, nullptr},
    {"resistanceHot", &SheetWinding::resistanceHot, nullptr},
    {"copperMass", &SheetWinding::copperMass, nullptr},
};

// The field's value, or null where it is absent. A pointer rather than a
// std::optional: a returned optional is built in memory in two stores and
// read back in one load, which the processor cannot forward from them, so
// each field would wait for both stores to land.
template <typename Key, typename Record>
const double* valueOf(const Key& key, const Record& record) {
  if (key.number != nullptr) return &(record.*key.number);
  const std::optional<double>& maybe = record.*key.maybe;
  return maybe ? &*maybe : nullptr;
}

template <typename Key, typename Record, std::size_t count>
char* writeJsonFields(char* at, const Key (&keys)[count], const Record& record) {
  for (const Key& key : keys) {
    at = put(at, key.quoted);
    const double* const value = valueOf(key, record);
    at = value != nullptr ? writeNumber(at, *value) : put(at, "null");
    *at++ = ',';
  }
  return at;
}

// "name":{...}, with its comma after it.
char* writeJsonWinding(char* at, std::string_view name, const SheetWinding& winding) {
  *at++ = '"';
  at = put(at, name);
  at = put(at, "\":{");
  at = writeJsonFields(at, kWindingKeys, winding);
  at[-1] = '}';
  *at++ = ',';
  return at;
}

template <typename Key, typename Record, std::size_t count>
char* writeCsvFields(char* at, const Key (&keys)[count], const Record& record) {
  for (const Key& key : keys) {
    *at++ = ',';
    if (const double* const value = valueOf(key, record)) at = writeNumber(at, *value);
  }
  return at;
}

template <typename Key, std::size_t count>
void appendCsvNames(std::string& out, const char* prefix, const Key (&keys)[count]) {
  for (const Key& key : keys) {
    out += ',';
    out += prefix;
    out += key.key;
  }
}

SheetWarning warningAt(int index) { return static_cast<SheetWarning>(index); }

template <int decimals, std::size_t size>
[[gnu::always_inline]] inline char* withUnit(char* at, double value, const char (&unit)[size]) {
  return put(writeFixedPlaces<decimals>(at, value), unit);
}

template <int decimals, std::size_t size>
[[gnu::always_inline]] inline char* optionalWithUnit(char* at, std::optional<double> value,
                                                     const char (&unit)[size]) {
  return value ? withUnit<decimals>(at, *value, unit) : put(at, "—");
}

char* gauge(char* at, std::optional<double> value) {
  return value ? writeCount(at, *value) : put(at, "—");
}
// The dash of a missing gauge is one character of three bytes.
std::size_t gaugeWidth(std::optional<double> value, std::size_t bytes) {
  return value ? bytes : bytes - 2;
}

// A figure in ohms ends in "Ω", one character of two bytes.
std::size_t withOhms(const SheetWinding& /*winding*/, std::size_t bytes) { return bytes - 1; }

// "2.5 A" as the series writes it, or a dash where no fuse is large enough.
char* fuse(char* at, std::optional<double> rating) {
  at = gauge(at, rating);
  return rating ? put(at, " A") : at;
}

template <std::size_t size>
char* significantWithUnit(char* at, double value, int digits, const char (&unit)[size]) {
  return put(writeSignificant(at, value, digits), unit);
}

constexpr SheetLine kCoreLines[] = {
    {"Rama central",
     [](const WindingSheet& s, char* o) { return withUnit<1>(o, s.coreWidth, " mm"); }},
    {"Altura del paquete",
     [](const WindingSheet& s, char* o) { return withUnit<1>(o, s.stackHeight, " mm"); }},
    {"Ventana",
     [](const WindingSheet& s, char* o) {
       return withUnit<1>(withUnit<1>(o, s.windowWidth, " x "), s.windowHeight, " mm");
     }},
    {"Chapa",
     [](const WindingSheet& s, char* o) {
       return withUnit<1>(withUnit<1>(o, s.laminationWidth, " x "), s.laminationHeight, " mm");
     }},
    {"Peso del hierro",
     [](const WindingSheet& s, char* o) { return withUnit<3>(o, s.ironMass, " kg"); }},
    {"Inducción",
     [](const WindingSheet& s, char* o) {
       return withUnit<0>(withUnit<3>(o, s.fluxDensity, " T a "), s.frequency, " Hz");
     }},
};

constexpr SheetLine kWindowLines[] = {
    {"Ocupación en ancho",
     [](const WindingSheet& s, char* o) { return withUnit<1>(o, s.windowUse, " %"); }},
    {"Relleno de cobre",
     [](const WindingSheet& s, char* o) { return withUnit<1>(o, s.copperFill, " %"); }},
};

constexpr SheetLine kOutputLines[] = {
    {"Pérdidas en el cobre",
     [](const WindingSheet& s, char* o) { return withUnit<2>(o, s.copperLoss, " W"); }},
    {"Pérdidas en el hierro",
     [](const WindingSheet& s, char* o) { return withUnit<2>(o, s.ironLoss, " W"); }},
    {"Tensión en vacío",
     [](const WindingSheet& s, char* o) { return withUnit<2>(o, s.noLoadVoltage, " V"); }},
    {"Tensión en carga (caliente)",
     [](const WindingSheet& s, char* o) { return withUnit<2>(o, s.fullLoadVoltage, " V"); }},
    {"Regulación",
     [](const WindingSheet& s, char* o) { return optionalWithUnit<1>(o, s.regulation, " %"); }},
    {"Espiras para la tensión pedida",
     [](const WindingSheet& s, char* o) {
       return optionalWithUnit<0>(o, s.compensatedSecondaryTurns, " en el secundario");
     }},
    {"Rendimiento",
     [](const WindingSheet& s, char* o) { return optionalWithUnit<1>(o, s.efficiency, " %"); }},
    {"Calentamiento",
     [](const WindingSheet& s, char* o) { return withUnit<1>(o, s.temperatureRise, " K"); }},
};

constexpr SheetLine kFuseLines[] = {
    {"Primario (retardado)", [](const WindingSheet& s, char* o) { return fuse(o, s.primaryFuse); }},
    {"Secundario", [](const WindingSheet& s, char* o) { return fuse(o, s.secondaryFuse); }},
};

constexpr WindingLine kWindingLineTable[] = {
    {"Espiras", [](const SheetWinding& w, char* o) { return writeCount(o, w.turns); }},
    {"Diámetro necesario",
     [](const SheetWinding& w, char* o) { return withUnit<3>(o, w.requiredDiameter, " mm"); }},
    {"Hilo esmaltado (cobre)",
     [](const SheetWinding& w, char* o) { return withUnit<3>(o, w.wireDiameter, " mm"); }},
    {"Hilos en paralelo", [](const SheetWinding& w, char* o) { return writeCount(o, w.strands); }},
    {"Diámetro con esmalte",
     [](const SheetWinding& w, char* o) { return withUnit<3>(o, w.overallDiameter, " mm"); }},
    {"AWG", [](const SheetWinding& w, char* o) { return gauge(o, w.awg); },
     [](const SheetWinding& w, std::size_t bytes) { return gaugeWidth(w.awg, bytes); }},
    {"SWG", [](const SheetWinding& w, char* o) { return gauge(o, w.swg); },
     [](const SheetWinding& w, std::size_t bytes) { return gaugeWidth(w.swg, bytes); }},
    {"Espiras por capa",
     [](const SheetWinding& w, char* o) { return writeCount(o, w.turnsPerLayer); }},
    {"Capas", [](const SheetWinding& w, char* o) { return writeCount(o, w.layers); }},
    {"Altura de las capas",
     [](const SheetWinding& w, char* o) { return withUnit<2>(o, w.build, " mm"); }},
    {"Espira media",
     [](const SheetWinding& w, char* o) { return withUnit<1>(o, w.meanTurn, " mm"); }},
    {"Largo de un hilo",
     [](const SheetWinding& w, char* o) { return withUnit<1>(o, w.length, " m"); }},
    {"Resistencia a 20 °C",
     [](const SheetWinding& w, char* o) { return significantWithUnit(o, w.resistance20, 4, " Ω"); },
     withOhms},
    {"Resistencia a 75 °C",
     [](const SheetWinding& w, char* o) {
       return significantWithUnit(o, w.resistanceHot, 4, " Ω");
     },
     withOhms},
    {"Cobre", [](const SheetWinding& w, char* o) { return withUnit<1>(o, w.copperMass, " g"); }},
};

constexpr std::string_view kCoreTitle = "Núcleo";
constexpr std::string_view kWindingsTitleText = "Bobinados";
constexpr std::string_view kWindowTitle = "Ventana";
constexpr std::string_view kOutputTitle = "Pérdidas y salida";
constexpr std::string_view kFuseTitle = "Fusibles";

}  // namespace

const SheetSection kCoreSection = {kCoreTitle.data(), kCoreLines};
const char* const kWindingsTitle = kWindingsTitleText.data();
const std::span<const WindingLine> kWindingLines = kWindingLineTable;
const std::array<SheetSection, 3> kLaterSections = {{
    {kWindowTitle.data(), kWindowLines},
    {kOutputTitle.data(), kOutputLines},
    {kFuseTitle.data(), kFuseLines},
}};

namespace {

// The binary exponent's decimal estimate e for which a value's twelve digits
// come from one multiplication by an exact power of ten, 10^(11 - e) and
// 10^(10 - e) both at most 10^22.
constexpr int kLeastQuickEstimate = -11;
constexpr int kMostQuickEstimate = 10;

// A positive value's first twelve significant digits as a whole number,
// rounded, and the decimal exponent of the first: 10^exponent <= value <
// 10^(exponent + 1) as the rounding has it.
struct TwelveDigits {
  std::uint64_t digits;  // 10^11 to below 10^12; less only for a subnormal value
  int exponent;
};

// roundedPositive(value * scale) for a product below 2^52, read from the bits
// of the sum with 2^52: its last 52 bits are then the whole number itself.
std::uint64_t roundedProduct(double value, double scale) {
  constexpr double kNoFraction = 0x1p52;
  return __builtin_bit_cast(std::uint64_t, value * scale + kNoFraction) -
         __builtin_bit_cast(std::uint64_t, kNoFraction);
}

// For an estimate in the quick range: the digits at the estimate, 10^11 at
// least (the estimate is never above the exponent); where they reach 10^12,
// the exponent is one above the estimate, and the digits are those at it.
// (A jump measures faster here than working out both and choosing: few
// values take it, and the product waits for no comparison before it.)
TwelveDigits quickTwelveDigits(double value, int estimate) {
  const auto scale = static_cast<std::size_t>(kProgramDigits - 1 - estimate);
  const std::uint64_t atEstimate = roundedProduct(value, kPowersOfTen[scale]);
  if (atEstimate >= static_cast<std::uint64_t>(kDigitsTop)) {
    return {roundedProduct(value, kPowersOfTen[scale - 1]), estimate + 1};
  }
  return {atEstimate, estimate};
}

// For an estimate outside it: scaled in steps, the exponent corrected either
// way. Out of line, as a sheet's figures hardly ever come here.
[[gnu::noinline]] TwelveDigits farTwelveDigits(double value, int exponent) {
  std::int64_t digits = roundedPositive(scaleByTen(value, kProgramDigits - 1 - exponent));
  if (digits >= kDigitsTop) {
    ++exponent;
    digits = roundedPositive(scaleByTen(value, kProgramDigits - 1 - exponent));
  }
  if (digits >= kDigitsTop) {
    digits /= 10;  // 9.999999999995 rounds up to 10
  } else if (digits < kDigitsTop / 10) {
    --exponent;
    digits = roundedPositive(scaleByTen(value, kProgramDigits - 1 - exponent));
  }
  return {static_cast<std::uint64_t>(digits), exponent};
}

// Twelve digits as text: the characters of the leading eight in `first`, of
// the last four in the low half of `second`, and how many of them are left
// without the trailing zeros (at least one, so a subnormal value gives "0").
struct DigitText {
  std::uint64_t first;
  std::uint64_t second;
  int count;
};

// The four digits of every number below 10^4, each 0 to 9 in a byte of its
// own, the first in the lowest.
constexpr std::array<std::uint32_t, 10000> kFourDigits = [] {
  std::array<std::uint32_t, 10000> table{};
  for (std::uint32_t value = 0; value < table.size(); ++value) {
    table[value] =
        value / 1000 | (value / 100 % 10) << 8 | (value / 10 % 10) << 16 | (value % 10) << 24;
  }
  return table;
}();

// kFourDigits of a value below 10^4, in the low half of a word.
std::uint64_t fourDigits(std::uint64_t value) {
  return kFourDigits[static_cast<std::size_t>(value)];
}

// Whole bytes of zero bits at the top or the bottom of a word, from 0 to 8.
// (Unsigned, so the division by eight is a shift.)
int zeroBytesAtTop(std::uint64_t word) {
  return static_cast<int>(static_cast<unsigned>(std::countl_zero(word)) / 8);
}
int zeroBytesAtBottom(std::uint64_t word) {
  return static_cast<int>(static_cast<unsigned>(std::countr_zero(word)) / 8);
}

DigitText digitText(std::uint64_t digits) {
  // The two divisions do not wait for each other.
  const std::uint64_t upper = digits / 10000;
  const std::uint64_t leading = digits / 100000000;
  const std::uint64_t firstEight = fourDigits(leading) | fourDigits(upper - leading * 10000) << 32;
  const std::uint64_t lastFour = fourDigits(digits - upper * 10000);
  // The last digit that is not zero is the highest byte not zero of the word
  // that holds it: the last four, else the first eight (the bit set below the
  // digits makes even no digit at all count as one).
  const bool inLastFour = lastFour != 0;
  const std::uint64_t holder = (inLastFour ? lastFour << 32 : firstEight) | 1U;
  return {firstEight + kZeroCharacters, lastFour + (kZeroCharacters >> 32),
          (inLastFour ? kProgramDigits : 8) - zeroBytesAtTop(holder)};
}

// The forms writeNumber leaves to this: from eight digits before the point
// up to fifteen, no point at all, and the exponent form. Out of line, as
// few figures need them.
// (The text comes in its parts, which travel in registers.)
[[gnu::noinline]] char* writeLargeOrExponentForm(char* at, std::uint64_t first,
                                                 std::uint64_t second, int count, int exponent) {
  DigitText text{first, second, count};
  char* const end = at + kNumberRoom;
  // The point before digit `place` of the twelve (1 to 11).
  auto insertPoint = [&](int place) {
    if (place < 8) {
      text.second = text.second << 8 | text.first >> 56;
      text.first = withPoint(text.first, place);
    } else {
      text.second = withPoint(text.second, place - 8);
    }
  };
  if (exponent >= 0 && exponent < kFixedExponentEnd) {
    if (text.count <= exponent + 1) {
      // A whole number of more than twelve digits, or one that rounds to one.
      putWord(at, text.first);
      putWord(at + 8, text.second);
      putWord(at + kProgramDigits, kZeroCharacters);
      return at + exponent + 1;
    }
    insertPoint(exponent + 1);
    putWord(at, text.first);
    putWord(at + 8, text.second);
    return at + text.count + 1;
  }
  if (text.count > 1) insertPoint(1);
  putWord(at, text.first);
  putWord(at + 8, text.second);
  at += text.count + (text.count > 1 ? 1 : 0);
  *at++ = 'e';
  *at++ = exponent < 0 ? '-' : '+';
  return std::to_chars(at, end, exponent < 0 ? -exponent : exponent).ptr;
}

// A whole number from 1 to below 10^12. Below 10^8 its leading zeros are
// counted in its eight digits, where the first digit stands in the lowest
// byte that is not zero (the top bit, above every digit, keeps the count
// below eight even for no digits at all).
char* writeWholeNumber(char* at, std::uint64_t whole) {
  constexpr std::uint64_t kOneWord = 100'000'000;
  if (whole >= kOneWord) return writeWhole(at, whole);
  const std::uint64_t upper = whole / 10000;
  const std::uint64_t digits = fourDigits(upper) | fourDigits(whole - upper * 10000) << 32;
  const int leadingZeros = zeroBytesAtBottom(digits | std::uint64_t{1} << 63);
  putWord(at, (digits + kZeroCharacters) >> (8 * leadingZeros));
  return at + 8 - leadingZeros;
}

}  // namespace

char* writeNumber(char* at, double value) {
  constexpr int kExponentBias = 1023;
  constexpr int kMantissaBits = 52;
  constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
  constexpr std::uint64_t kInfinityBits = 0x7FF0000000000000U;
  // The browser's library has no std::bit_cast.
  const auto bits = __builtin_bit_cast(std::uint64_t, value);
  const std::uint64_t magnitude = bits & ~kSignBit;
  // A zero of either sign wraps round to the top, beside the infinities and
  // the NaNs: one test for every value that is not written with digits.
  if (magnitude - 1 >= kInfinityBits - 1) {
    // The sheet gives no infinities; a zero is written without its sign.
    return magnitude == 0 ? put(at, "0") : put(at, "null");
  }
  // The sign is put down for every value and kept for a negative one.
  *at = '-';
  at += bits >> 63;
  const auto positive = __builtin_bit_cast(double, magnitude);
  // Whole numbers (turns, layers, gauges, most fuses) as they are.
  constexpr double kLargestWhole = 1e12;
  if (positive < kLargestWhole) {
    const auto whole = static_cast<std::int64_t>(positive);
    if (static_cast<double>(whole) == positive) {
      return writeWholeNumber(at, static_cast<std::uint64_t>(whole));
    }
  }
  // The estimate from the binary exponent is the decimal one or one less:
  // floor(e2 · log10 2), as 78913 / 2^18 gives it for any exponent here.
  const int binary = static_cast<int>(magnitude >> kMantissaBits) - kExponentBias;
  // NOLINTNEXTLINE(hicpp-signed-bitwise): the shift floors, as C++20 says
  const int estimate = (binary * 78913) >> 18;
  const TwelveDigits twelve = estimate >= kLeastQuickEstimate && estimate <= kMostQuickEstimate
                                  ? quickTwelveDigits(positive, estimate)
                                  : farTwelveDigits(positive, estimate);
  const int exponent = twelve.exponent;
  const DigitText text = digitText(twelve.digits);
  constexpr int kPointsInTheFirstWord = 7;
  if (exponent >= 0 && exponent < kPointsInTheFirstWord && text.count > exponent + 1) {
    // The usual figure: the point among the first eight digits.
    putWord(at, withPoint(text.first, exponent + 1));
    putWord(at + 8, text.second << 8 | text.first >> 56);
    return at + text.count + 1;
  }
  if (exponent < 0 && exponent >= kLeastFixedExponent) {
    // "0." and the zeros after the point, then the digits.
    constexpr std::uint64_t kZeroPoint = 0x3030303030302E30U;  // "0.000000"
    putWord(at, kZeroPoint);
    at += 1 - exponent;
    putWord(at, text.first);
    putWord(at + 8, text.second);
    return at + text.count;
  }
  return writeLargeOrExponentForm(at, text.first, text.second, text.count, exponent);
}

void appendNumber(std::string& out, double value) {
  appendWritten(out, kNumberRoom, [&](char* at) { return writeNumber(at, value); });
}

char* writeFixed(char* at, double value, int decimals) {
  constexpr double kLargestFixed = 1e12;  // with three decimals still below 2^52
  if (!(std::fabs(value) < kLargestFixed)) {
    return writeNumber(at, value);
  }
  const auto scaled = static_cast<std::uint64_t>(
      roundedPositive(std::fabs(value) * kPowersOfTen[static_cast<std::size_t>(decimals)]));
  if (value < 0 && scaled != 0) *at++ = '-';
  if (decimals == 0) return writeWhole(at, scaled);
  // At least one digit before the point ("0.05" from 5 with two decimals).
  const int count = std::max(digitCount(scaled), decimals + 1);
  if (count >= 2 && count < 8) {  // a decimal and the digit before the point at least
    const auto dropped = static_cast<unsigned>(8 * (8 - count));
    putWord(at, withPoint((eightDigits(scaled) + kZeroCharacters) >> dropped, count - decimals));
    return at + count + 1;
  }
  const std::uint64_t whole = scaled / kWholePowersOfTen[static_cast<std::size_t>(decimals)];
  at = writeDigits(at, whole, count - decimals);
  *at++ = '.';
  return writeDigits(at, scaled - whole * kWholePowersOfTen[static_cast<std::size_t>(decimals)],
                     decimals);
}

void appendFixed(std::string& out, double value, int decimals) {
  appendWritten(out, kNumberRoom, [&](char* at) { return writeFixed(at, value, decimals); });
}

namespace {

char* writeFixedOutOfLine(char* at, double value, int decimals) {
  return writeFixed(at, value, decimals);
}

char* writeNumberOutOfLine(char* at, double value) { return writeNumber(at, value); }

}  // namespace

char* writeAssumptions(char* at, const WindingSheet& sheet) {
  at = put(at,
           "Cifras estimadas, no medidas. Supuestos: chapa E-I sin recortes, factor de apilado "
           "0.95, acero al silicio común de 0.5 mm, esmalte de grado 1, sin papel entre capas, "
           "cobre a 75 °C, red de ");
  at = writeCount(at, sheet.frequency);
  return put(at, " Hz.");
}

char* writeWarning(char* at, const WindingSheet& sheet, SheetWarning warning) {
  switch (warning) {
    case SheetWarning::lowOutput:
      if (sheet.fullLoadVoltage <= 0 || !sheet.compensatedSecondaryTurns) {
        at = put(at,
                 "A plena carga la resistencia de los bobinados se lleva toda la tensión del "
                 "secundario (quedarían ");
        at = writeFixedPlaces<2>(at, sheet.fullLoadVoltage);
        at = put(at,
                 " V): ninguna cantidad de espiras lo arregla; use un núcleo mayor o pida menos "
                 "corriente.");
        return at;
      }
      at = put(at, "A plena carga el secundario da unos ");
      at = writeFixedPlaces<2>(at, sheet.fullLoadVoltage);
      at = put(at, " V, menos del 95 % de los ");
      at = writeNumber(at, sheet.secondaryVoltage);
      at = put(at, " V pedidos: bobine ");
      at = writeCount(at, *sheet.compensatedSecondaryTurns);
      at = put(at, " espiras en el secundario en vez de ");
      at = writeCount(at, sheet.secondary.turns);
      at = put(at, " para tener ");
      at = writeNumber(at, sheet.secondaryVoltage);
      at = put(at, " V en carga.");
      return at;
    case SheetWarning::windowTight:
      at = put(at, "El bobinado llena el ");
      at = writeFixedPlaces<1>(at, sheet.windowUse);
      at = put(at,
               " % de la ventana: cabe muy justo; bobine las capas bien apretadas o use una "
               "chapa mayor.");
      return at;
    case SheetWarning::windowOverfull:
      at = put(at, "El bobinado necesita el ");
      at = writeFixedPlaces<1>(at, sheet.windowUse);
      at = put(at, " % de la ventana y no cabe: use una chapa mayor o pida menos corriente.");
      return at;
    case SheetWarning::saturation:
      at = put(at, "La inducción de ");
      at = writeFixedPlaces<2>(at, sheet.fluxDensity);
      at = put(at,
               " T pasa de 1.5 T: el hierro se satura y se calienta en vacío; ponga más espiras "
               "en el primario o un núcleo de más sección.");
      return at;
    case SheetWarning::hot:
      at = put(at, "El calentamiento estimado es de ");
      at = writeFixedPlaces<0>(at, sheet.temperatureRise);
      at = put(at,
               " K, más de 60 K: el aislamiento no lo aguanta; use un núcleo mayor o pida menos "
               "corriente.");
      return at;
    case SheetWarning::tableGap:
      at = put(at,
               "Las tablas de la pantalla no tienen fila para este diseño (un número queda en 0 o "
               "sin cambiar): elija chapa y carrete por las medidas de esta hoja, que salen del "
               "ancho de la rama central, ");
      at = writeFixedPlaces<1>(at, sheet.coreWidth);
      at = put(at, " mm.");
      return at;
    case SheetWarning::wireTable:
      at = put(at,
               "El hilo del primario que da la tabla de la pantalla es más fino que el que pide "
               "su corriente (");
      at = writeFixedPlaces<3>(at, sheet.primary.requiredDiameter);
      at = put(at, " mm): compre el hilo de esta hoja, no el de la pantalla.");
      return at;
    case SheetWarning::thickWire:
      at = put(at,
               "Un hilo de más de 2.5 mm es difícil de bobinar a mano: use varios hilos más "
               "finos en paralelo con la misma sección total, o pletina.");
      return at;
    case SheetWarning::dangerousVoltage:
      at = put(at,
               "Más de 50 V, tensión peligrosa: ponga aislamiento reforzado entre los bobinados, "
               "unos 5 mm de línea de fuga a 250 V, carrete de dos secciones o márgenes en los "
               "extremos, y una caja con fusible y toma de tierra.");
      return at;
  }
  return at;
}

std::string sheetAssumptions(const WindingSheet& sheet) {
  std::string text;
  appendWritten(text, kSentenceRoom, [&](char* at) { return writeAssumptions(at, sheet); });
  return text;
}

std::string warningSentence(const WindingSheet& sheet, SheetWarning warning) {
  std::string text;
  appendWritten(text, kSentenceRoom, [&](char* at) { return writeWarning(at, sheet, warning); });
  return text;
}

namespace {

constexpr std::size_t kLabelWidth = 34;
constexpr std::size_t kColumnWidth = 14;
static_assert(kColumnWidth <= kPadRoom);

// "  label" padded to the figures' column.
constexpr FixedText paddedLabel(std::string_view label, std::size_t width) {
  constexpr std::string_view kBlanks = "                                  ";
  static_assert(kBlanks.size() == kLabelWidth);
  return {"  ", label, kBlanks.substr(0, width + 2 < kLabelWidth ? kLabelWidth - 2 - width : 1)};
}

// The plain form's fixed texts, put together when the program is compiled:
// each label padded, and each section's title line, written with one copy.
template <typename Line, std::size_t count>
constexpr std::array<FixedText, count> paddedLabels(const Line (&lines)[count]) {
  std::array<FixedText, count> labels{};
  for (std::size_t index = 0; index < count; ++index) {
    labels[index] = paddedLabel(lines[index].label, lines[index].labelWidth);
  }
  return labels;
}

constexpr auto kCoreLabels = paddedLabels(kCoreLines);
constexpr auto kWindingLabels = paddedLabels(kWindingLineTable);
constexpr auto kWindowLabels = paddedLabels(kWindowLines);
constexpr auto kOutputLabels = paddedLabels(kOutputLines);
constexpr auto kFuseLabels = paddedLabels(kFuseLines);

constexpr FixedText titleLine(std::string_view title) { return {title, "\n"}; }

// "Bobinados", then the two columns' names over their figures.
struct TitleLine {
  std::array<char, 2 * FixedText::kRoom> bytes{};
  std::size_t size = 0;
};
constexpr TitleLine kWindingsTitleLine = [] {
  TitleLine line;
  auto add = [&](std::string_view piece, std::size_t width) {
    for (char character : piece) line.bytes[line.size++] = character;
    const std::size_t shown = shownWidth(piece);
    for (std::size_t blank = 0; blank < (shown < width ? width - shown : 1); ++blank) {
      line.bytes[line.size++] = ' ';
    }
  };
  add(kWindingsTitleText, kLabelWidth);
  add("Primario", kColumnWidth);
  for (char character : std::string_view("Secundario\n")) line.bytes[line.size++] = character;
  return line;
}();

// A section's lines, one after the other, each label, figure and line feed;
// every writer is known when the program is compiled, so each line's
// figure is written in place rather than called through the table.
template <const auto& lines, const auto& labels, std::size_t... index>
[[gnu::always_inline]] inline char* writeLines(char* at, const WindingSheet& sheet,
                                               std::index_sequence<index...> /*lines*/) {
  ((at = put(at, labels[index]), at = lines[index].write(sheet, at), *at++ = '\n'), ...);
  return at;
}

template <const FixedText& title, const auto& lines, const auto& labels>
[[gnu::noinline]] char* writeSection(char* at, const WindingSheet& sheet) {
  at = put(at, title);
  return writeLines<lines, labels>(at, sheet, std::make_index_sequence<std::size(lines)>());
}

// A winding line: the primary's figure, blanks up to the secondary's column,
// the secondary's figure.
template <std::size_t index>
[[gnu::always_inline]] inline char* writeWindingLine(char* at, const WindingSheet& sheet) {
  constexpr const WindingLine& line = kWindingLineTable[index];
  at = put(at, kWindingLabels[index]);
  char* const column = at;
  at = line.write(sheet.primary, at);
  const auto bytes = static_cast<std::size_t>(at - column);
  if constexpr (line.width != nullptr) {
    at = padFrom(at, line.width(sheet.primary, bytes), kColumnWidth);
  } else {
    at = padFrom(at, bytes, kColumnWidth);
  }
  at = line.write(sheet.secondary, at);
  *at++ = '\n';
  return at;
}

template <std::size_t... index>
[[gnu::noinline]] char* writeWindingLines(char* at, const WindingSheet& sheet,
                                          std::index_sequence<index...> /*lines*/) {
  at = put(at, std::string_view(kWindingsTitleLine.bytes.data(), kWindingsTitleLine.size));
  ((at = writeWindingLine<index>(at, sheet)), ...);
  return at;
}

constexpr FixedText kCoreTitleLine = titleLine(kCoreTitle);
constexpr FixedText kWindowTitleLine = titleLine(kWindowTitle);
constexpr FixedText kOutputTitleLine = titleLine(kOutputTitle);
constexpr FixedText kFuseTitleLine = titleLine(kFuseTitle);

}  // namespace

char* writeSheetPlain(const WindingSheet& sheet, char* at) {
  at = put(at, "HOJA DE BOBINADO\n");
  at = writeAssumptions(at, sheet);
  *at++ = '\n';
  // The warnings it gives, lowest first: one step for each, none for the rest.
  for (std::uint32_t left = sheet.warnings; left != 0; left &= left - 1) {
    at = put(at, "Aviso: ");
    at = writeWarning(at, sheet, warningAt(std::countr_zero(left)));
    *at++ = '\n';
  }
  at = writeSection<kCoreTitleLine, kCoreLines, kCoreLabels>(at, sheet);
  at = writeWindingLines(at, sheet, std::make_index_sequence<std::size(kWindingLineTable)>());
  at = writeSection<kWindowTitleLine, kWindowLines, kWindowLabels>(at, sheet);
  at = writeSection<kOutputTitleLine, kOutputLines, kOutputLabels>(at, sheet);
  return writeSection<kFuseTitleLine, kFuseLines, kFuseLabels>(at, sheet);
}

void appendSheetPlain(const WindingSheet& sheet, std::string& out) {
  appendWritten(out, kSheetTextRoom, [&](char* at) { return writeSheetPlain(sheet, at); });
}

void appendNoSheetPlain(const std::string& reason, std::string& out) {
  out += "HOJA DE BOBINADO\n";
  out += reason;
  out += '\n';
}

namespace {

// The warnings' keys as the lists of JSON and CSV give them, the first and
// each after it, put together once so that each is one copy of a fixed size.
using WarningKeyTexts = std::array<FixedText, kSheetWarningCount>;
struct WarningTexts {
  WarningKeyTexts jsonFirst;  // "key"
  WarningKeyTexts jsonNext;   // ,"key"
  WarningKeyTexts csvFirst;   // key
  WarningKeyTexts csvNext;    // ; key

  WarningTexts() {
    for (std::size_t index = 0; index < jsonFirst.size(); ++index) {
      const std::string_view key = warningKey(warningAt(static_cast<int>(index)));
      jsonFirst[index] = {"\"", key, "\""};
      jsonNext[index] = {",\"", key, "\""};
      csvFirst[index] = {key};
      csvNext[index] = {"; ", key};
    }
  }
};

const WarningTexts& warningTexts() {
  static const WarningTexts texts;
  return texts;
}

// The keys of the warnings the sheet has, in their order; the loop runs once
// a warning, not once a kind of warning.
char* writeWarningKeys(char* at, const WindingSheet& sheet, const WarningKeyTexts& first,
                       const WarningKeyTexts& next) {
  constexpr std::uint32_t kEveryWarning = (1U << kSheetWarningCount) - 1;
  const WarningKeyTexts* texts = &first;
  for (std::uint32_t left = sheet.warnings & kEveryWarning; left != 0; left &= left - 1) {
    at = put(at, (*texts)[static_cast<std::size_t>(std::countr_zero(left))]);
    texts = &next;
  }
  return at;
}

}  // namespace

char* writeSheetJson(const WindingSheet& sheet, char* at) {
  *at++ = '{';
  at = writeJsonFields(at, kCoreKeys, sheet);
  at = writeJsonWinding(at, "primary", sheet.primary);
  at = writeJsonWinding(at, "secondary", sheet.secondary);
  at = writeJsonFields(at, kOutputKeys, sheet);
  at = put(at, "\"warnings\":[");
  const WarningTexts& texts = warningTexts();
  at = writeWarningKeys(at, sheet, texts.jsonFirst, texts.jsonNext);
  return put(at, "]}");
}

void appendSheetJson(const WindingSheet& sheet, std::string& out) {
  appendWritten(out, kSheetTextRoom, [&](char* at) { return writeSheetJson(sheet, at); });
}

void appendSheetCsvHeader(std::string& out) {
  appendCsvNames(out, "sheet.", kCoreKeys);
  appendCsvNames(out, "sheet.primary.", kWindingKeys);
  appendCsvNames(out, "sheet.secondary.", kWindingKeys);
  appendCsvNames(out, "sheet.", kOutputKeys);
  out += ",sheet.warnings";
}

char* writeSheetCsv(const WindingSheet& sheet, char* at) {
  at = writeCsvFields(at, kCoreKeys, sheet);
  at = writeCsvFields(at, kWindingKeys, sheet.primary);
  at = writeCsvFields(at, kWindingKeys, sheet.secondary);
  at = writeCsvFields(at, kOutputKeys, sheet);
  *at++ = ',';
  const WarningTexts& texts = warningTexts();
  return writeWarningKeys(at, sheet, texts.csvFirst, texts.csvNext);
}

void appendSheetCsv(const WindingSheet& sheet, std::string& out) {
  appendWritten(out, kSheetTextRoom, [&](char* at) { return writeSheetCsv(sheet, at); });
}

void appendNoSheetCsv(std::string& out) {
  const std::size_t columns =
      std::size(kCoreKeys) + 2 * std::size(kWindingKeys) + std::size(kOutputKeys) + 1;
  out.append(columns, ',');
}

}  // namespace dalmoret
