#pragma once
#include <cstdint>

// The lanes in vectors of `bytes` bytes (32: AVX2, 64: AVX-512), built for
// x86-64 only, each width in its own target so the default build stays plain;
// or 16: WebAssembly SIMD, in a web build made with it.
bool vectorLanesRun(int bytes);
// Counts the first throws of `throws`, as many as make whole rounds of all
// lanes, into counts[2..12] and returns how many that was.
uint64_t countVectorLanes(int bytes, uint32_t seed, uint64_t throws, uint64_t* counts);
