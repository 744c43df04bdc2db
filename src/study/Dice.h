#pragma once
#include <cstdint>

#include "runtime/Numeric.h"

// The generator as a map of its 32-bit state, x -> multiplier * x +
// increment (mod 2^32). k steps of it are again such a map, which is how a
// lane of throws finds its first seed without making the throws before it.
struct SeedMap {
  uint32_t multiplier = 1;
  uint32_t increment = 0;
  [[nodiscard]] constexpr uint32_t operator()(uint32_t seed) const { return multiplier * seed + increment; }
};

constexpr SeedMap seedStep{generatorMultiplier, generatorIncrement};

// `second` after `first`.
constexpr SeedMap composed(SeedMap first, SeedMap second) {
  return {second.multiplier * first.multiplier, second.multiplier * first.increment + second.increment};
}

// `steps` steps of the generator, by squaring.
constexpr SeedMap seedSteps(uint64_t steps) {
  SeedMap result;
  for (SeedMap power = seedStep; steps != 0; steps >>= 1, power = composed(power, power))
    if ((steps & 1) != 0) result = composed(result, power);
  return result;
}

// A die less one from the seed that throws it. The study's r = k * 2^-31
// (k the upper 31 bits) makes r * 6 = 6k * 2^-31 exact in every arithmetic
// (6k < 2^34), so its floor is (6k) >> 31.
constexpr int dieLessOne(uint32_t seed) { return static_cast<int>((uint64_t{seed >> 1} * 6) >> 31); }

// The same in 32-bit arithmetic, for lanes of 32-bit words (T an unsigned
// 32-bit integer or a vector of them): with k = 2h + b (h = seed >> 2, b =
// the seed's bit 1), floor(3k / 2^30) = floor((3h + 1.5b) / 2^29), and as 3h
// is whole no multiple of 2^29 lies in (3h + 1, 3h + 1.5]: (3h + b) >> 29,
// where 3h + b < 2^32. And 3h + b = (2h + b) + h = (seed >> 1) + (seed >> 2),
// two shifts and an add, no multiply.
// The die goes out through a reference: a vector returned by value would
// make a call whose ABI differs between targets.
template <typename T>
[[gnu::always_inline]] constexpr void putDieLessOneIn32Bits(const T& seed, T& die) {
  die = ((seed >> 1) + (seed >> 2)) >> 29;
}
constexpr uint32_t dieLessOneIn32Bits(uint32_t seed) {
  uint32_t die = 0;
  putDieLessOneIn32Bits(seed, die);
  return die;
}
// Both ways agree at the ends and on either side of each step of the die.
static_assert([] {
  for (uint64_t face = 1; face <= 5; ++face) {
    const uint64_t firstSeed = 2 * (((face << 31) + 5) / 6);  // the step's first k, doubled
    for (uint64_t seed = firstSeed - 4; seed <= firstSeed + 3; ++seed)
      if (static_cast<int>(dieLessOneIn32Bits(static_cast<uint32_t>(seed))) !=
          dieLessOne(static_cast<uint32_t>(seed)))
        return false;
  }
  return dieLessOneIn32Bits(0U) == 0 && dieLessOneIn32Bits(0xFFFFFFFFU) == 5;
}());
