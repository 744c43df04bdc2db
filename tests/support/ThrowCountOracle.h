#pragma once
#include <array>
#include <cstdint>

// The counting oracle: the throws made one by one as the study makes them,
// written apart from the program's generator, die and lanes, so that the two
// agree only where both are right. The generator is x -> 134775813x + 1
// (mod 2^32), two steps a throw, and a die is 1 + floor(6k / 2^31) of the
// upper 31 bits k of the seed that throws it.
using SumCounts = std::array<uint64_t, 13>;  // [2..12]: the throws of each sum

// Adds the sums of `throws` throws from `seed` to `counts` and returns the
// seed after them.
uint32_t countThrowsOneByOne(uint32_t seed, uint64_t throws, SumCounts& counts);

// The same from no counts.
SumCounts throwCountsFrom(uint32_t seed, uint64_t throws);
