/*
 * Throws two dice at a time from a seeded generator and tallies their sums.
 */
#include "support/ThrowCountOracle.h"

namespace {
uint32_t nextSeed(uint32_t seed) { return seed * 134775813U + 1U; }
// Seed 80000000h gives k = 2^30, and 6k >> 31 is 3: a die of 4.
uint64_t die(uint32_t seed) { return 1 + ((uint64_t{seed >> 1} * 6) >> 31); }
}  // namespace

uint32_t countThrowsOneByOne(uint32_t seed, uint64_t throws, SumCounts& counts) {
  for (uint64_t i = 0; i < throws; ++i) {
    seed = nextSeed(seed);
    const uint64_t first = die(seed);
    seed = nextSeed(seed);
    ++counts[first + die(seed)];
  }
  return seed;
}

SumCounts throwCountsFrom(uint32_t seed, uint64_t throws) {
  SumCounts counts{};
  countThrowsOneByOne(seed, throws, counts);
  return counts;
}
