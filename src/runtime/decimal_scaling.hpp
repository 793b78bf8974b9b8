// SPDX-License-Identifier: MIT
#pragma once

// Exact decimal scaling of binary numbers, the ground of the number texts:
// a single is a whole significand times a power of two, and scaling it by a
// power of ten in whole-number arithmetic gives its decimal digits exactly,
// with no floating-point rounding on the way.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/decimal_text.hpp"

namespace dalmoret {

__extension__ typedef unsigned __int128 Uint128;

// 5^0 to 5^27: the powers of five that fit in 64 bits.
inline constexpr std::array<std::uint64_t, 28> kPowersOfFive = [] {
  std::array<std::uint64_t, 28> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& entry : powers) {
    entry = power;
    power *= 5;
  }
  return powers;
}();

struct ScaledFloor {
  std::uint64_t value;  // the whole part
  bool exact;           // nothing was cut off
};

// floor(significand * 2^binaryExponent * 10^powerOfTen) and whether it is
// exact. For a significand below 2^27, binary exponents of singles and
// powers of ten from -30 to 65; the result must stay below 2^64. Always
// inlined: the number texts call it for nearly every number, and in
// WebAssembly a call returning this pair passes it through memory.
inline ScaledFloor scaleExactly(std::uint64_t significand, int binaryExponent, int powerOfTen);

// scaleExactly for large and tiny values: powers of ten outside 0 to 27, or
// shifts of 128 bits and more.
ScaledFloor scaleExactlyFarOut(std::uint64_t significand, int binaryExponent, int powerOfTen);

[[gnu::always_inline]] inline ScaledFloor scaleExactly(std::uint64_t significand,
                                                       int binaryExponent, int powerOfTen) {
  // 10^k = 5^k * 2^k: one 128-bit product, the powers of two joining the
  // binary exponent.
  const int shift = binaryExponent + powerOfTen;
  if (powerOfTen < 0 || powerOfTen >= static_cast<int>(kPowersOfFive.size()) || shift <= -128) {
    return scaleExactlyFarOut(significand, binaryExponent, powerOfTen);
  }
  const std::uint64_t factor = kPowersOfFive[static_cast<std::size_t>(powerOfTen)];
#if defined(__wasm__)
  // WebAssembly has no 128-bit product and no 128-bit shift; their library
  // routines would cost more than the rest of the scaling. A significand
  // below 2^32 times the two halves of the factor gives the product in two
  // 64-bit words instead.
  if (significand >> 32 == 0) {
    const std::uint64_t lowPart = significand * (factor & 0xffffffffu);
    const std::uint64_t highPart = significand * (factor >> 32);
    const std::uint64_t low = lowPart + (highPart << 32);
    const std::uint64_t high = (highPart >> 32) + (low < lowPart ? 1 : 0);
    if (shift >= 0) return {shift >= 64 ? 0 : low << shift, true};
    const int right = -shift;
    if (right >= 64) {
      const int inHigh = right - 64;
      const std::uint64_t highCut = inHigh == 0 ? 0 : high & ((std::uint64_t{1} << inHigh) - 1);
      return {inHigh >= 64 ? 0 : high >> inHigh, low == 0 && highCut == 0};
    }
    const std::uint64_t value = (low >> right) | (high << (64 - right));
    return {value, (low & ((std::uint64_t{1} << right) - 1)) == 0};
  }
#endif
  const Uint128 product = Uint128{significand} * factor;
  if (shift >= 0) return {static_cast<std::uint64_t>(product << shift), true};
  const Uint128 cut = product & ((Uint128{1} << -shift) - 1);
  return {static_cast<std::uint64_t>(product >> -shift), cut == 0};
}

// The bits of a single and of a double (std::bit_cast, which not every
// library has yet: the page's has not).
inline std::uint32_t bitsOfSingle(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
inline std::uint64_t bitsOfDouble(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The number of bits of `value` up to its highest set one, as an int.
inline int bitWidth(std::uint64_t value) { return static_cast<int>(std::bit_width(value)); }

// floor(n * log10(2)) for |n| below 1650, without floating point.
constexpr int floorLog10OfPowerOfTwo(int n) { return (n * 78913) >> 18; }

}  // namespace dalmoret
