#pragma once
#include <cstdint>

// The prefix counts the cycle's counting reads, made at build time
// (src/study/tables/MakeCycleTable.cpp) and compiled in.
//
// A throw starting at the state `position` steps from state 0 belongs to
// alignment position % 2 and is that alignment's throw position / 2; each
// alignment's 2^31 throws are one period of throws. Checkpoint i of an
// alignment stands before its throw i * cycleCheckpointThrows. A checkpoint
// every 2^20 throws (2^21 draws) keeps the table at 80 KiB, which each of
// the page's two modules carries, while a count of any size counts at most
// 2^20 throws in the lanes: each end of its run moved at most 2^19 throws,
// one batch of the fast loop.
inline constexpr uint64_t throwPeriod = uint64_t{1} << 31;
inline constexpr uint32_t cycleCheckpointThrows = 1U << 20;
inline constexpr uint32_t cycleCheckpoints = throwPeriod / cycleCheckpointThrows;

struct CycleTable {
  // Each alignment's counts of sums 2 to 12 over a whole period.
  uint32_t periodCounts[2][11];
  // The counts of sums 2 to 11 before each checkpoint (the last one the end
  // of the period), less their share of the period's counts
  // (expectedPrefix); the count of 12s is the rest of the throws.
  int16_t deviations[2][cycleCheckpoints + 1][10];
};

// `throws` throws' share of a period's `periodCount`, to the nearest.
constexpr uint32_t expectedPrefix(uint64_t throws, uint32_t periodCount) {
  return static_cast<uint32_t>((throws * periodCount + throwPeriod / 2) >> 31);
}

extern const CycleTable cycleTable;
