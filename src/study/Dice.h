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
