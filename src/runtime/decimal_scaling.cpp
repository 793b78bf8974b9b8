// SPDX-License-Identifier: MIT
#include "runtime/decimal_scaling.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace dalmoret {

namespace {

constexpr int kLargestSmallPower = static_cast<int>(kPowersOfFive.size()) - 1;

Uint128 powerOfFive(int exponent) {
  if (exponent <= kLargestSmallPower) return kPowersOfFive[static_cast<std::size_t>(exponent)];
  return Uint128{kPowersOfFive[kLargestSmallPower]} *
         kPowersOfFive[static_cast<std::size_t>(exponent - kLargestSmallPower)];
}

// An unsigned number of 192 bits in 64-bit limbs, least significant first:
// room for a significand of 27 bits times 5^65.
struct WideNumber {
  std::array<std::uint64_t, 3> limbs{};

  void multiplyBy(std::uint64_t factor) {
    Uint128 carry = 0;
    for (std::uint64_t& limb : limbs) {
      const Uint128 product = Uint128{limb} * factor + carry;
      limb = static_cast<std::uint64_t>(product);
      carry = product >> 64;
    }
  }

  // floor(this / 2^shift), for a quotient below 2^64, and whether it is exact.
  ScaledFloor shiftedRight(int shift) const {
    const auto limb = static_cast<std::size_t>(shift / 64);
    const int bit = shift % 64;
    std::uint64_t low = limbs[limb] >> bit;
    if (bit != 0 && limb + 1 < limbs.size()) low |= limbs[limb + 1] << (64 - bit);
    bool exact = bit == 0 || (limbs[limb] << (64 - bit)) == 0;
    for (std::size_t below = 0; below < limb; ++below) exact = exact && limbs[below] == 0;
    return {low, exact};
  }
};

}  // namespace

ScaledFloor scaleExactlyFarOut(std::uint64_t significand, int binaryExponent, int powerOfTen) {
  const int shift = binaryExponent + powerOfTen;
  if (powerOfTen < 0) {
    // Large values: a division by a power of five.
    Uint128 dividend = significand;
    Uint128 divisor = powerOfFive(-powerOfTen);
    if (shift >= 0) {
      dividend <<= shift;
    } else {
      divisor <<= -shift;
    }
    return {static_cast<std::uint64_t>(dividend / divisor), dividend % divisor == 0};
  }
  if (powerOfTen <= kLargestSmallPower) {
    // A shift of 128 bits or more to the right: the product, below 2^90, is
    // all cut off.
    return {0, significand == 0};
  }
  // Tiny values: the product is far wider than the result, so the shift is
  // to the right.
  WideNumber product;
  product.limbs[0] = significand;
  for (int remaining = powerOfTen; remaining > 0;) {
    const int step = std::min(remaining, kLargestSmallPower);
    product.multiplyBy(kPowersOfFive[static_cast<std::size_t>(step)]);
    remaining -= step;
  }
  return product.shiftedRight(-shift);
}

}  // namespace dalmoret
