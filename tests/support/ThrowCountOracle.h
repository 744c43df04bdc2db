#pragma once
#include <array>
#include <cstdint>

// The counting oracle: the throws made one by one as the study makes them,
// written apart from the program's generator, die and lanes, so that the two
// agree only where both are right. The generator is x -> 134775813x + 1
// (mod 2^32), two steps a throw, and a die is 1 + floor(6k / 2^31) of the
// upper 31 bits k of the seed that throws it.
namespace oracle {
constexpr uint32_t nextSeed(uint32_t seed) { return seed * 134775813U + 1U; }
constexpr uint64_t die(uint32_t seed) { return 1 + ((uint64_t{seed >> 1} * 6) >> 31); }
}  // namespace oracle

// [2..12]: the throws of each sum, in counters of any integer type (the
// study's own counts are 128 bits wide).
template <typename Counter>
using SumCountsOf = std::array<Counter, 13>;
using SumCounts = SumCountsOf<uint64_t>;

// Adds the sums of `throws` throws from `seed` to `counts` and returns the
// seed after them.
template <typename Counter>
uint32_t countThrowsOneByOne(uint32_t seed, uint64_t throws, SumCountsOf<Counter>& counts) {
  for (uint64_t i = 0; i < throws; ++i) {
    seed = oracle::nextSeed(seed);
    const uint64_t first = oracle::die(seed);
    seed = oracle::nextSeed(seed);
    ++counts[first + oracle::die(seed)];
  }
  return seed;
}

// The same from no counts.
template <typename Counter = uint64_t>
SumCountsOf<Counter> throwCountsFrom(uint32_t seed, uint64_t throws) {
  SumCountsOf<Counter> counts{};
  countThrowsOneByOne(seed, throws, counts);
  return counts;
}
