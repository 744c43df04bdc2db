#pragma once
#include <cstdint>

// How the sums of many throws are counted: lanes of the generator, each a
// contiguous block of the throws found by jump-ahead, in plain registers or
// in the widest vectors the processor has (simd128: WebAssembly's, in the
// page's build for browsers that have them).
enum class Lanes { scalar, avx2, avx512, simd128 };

// Whether this build and processor run them.
bool lanesRun(Lanes lanes);
// The widest that run here with vectors of at most `vectorBytes` bytes
// (0: plain registers).
Lanes widestLanes(int vectorBytes);

// Adds to counts[2..12] the sums of `throws` throws from `seed` (two
// generator steps a throw, a die from each) and returns the seed after them.
uint32_t countThrows(Lanes lanes, uint32_t seed, uint64_t throws, uint64_t* counts);
