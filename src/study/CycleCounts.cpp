#include "study/CycleCounts.h"

#include <array>

#include "study/CycleTable.h"
#include "study/Dice.h"

namespace {
// Counts of sums 2 to 12 while a run is put together from prefixes: a
// prefix taken away may pass what has been added so far.
using RunCounts = std::array<int64_t, 11>;

uint32_t stateAt(uint64_t position) { return seedSteps(position)(0); }

// The checkpoint nearest an alignment's throw x (x at most 2^31), and how
// many throws lie between them.
uint64_t nearestCheckpoint(uint64_t x) { return (x + cycleCheckpointThrows / 2) / cycleCheckpointThrows; }
uint64_t throwsToCheckpoint(uint64_t x) {
  const uint64_t at = nearestCheckpoint(x) * cycleCheckpointThrows;
  return x > at ? x - at : at - x;
}

// Adds `sign` times the lanes' counts of `throws` throws from `state`.
void addCounted(Lanes lanes, uint32_t state, uint64_t throws, int64_t sign, RunCounts& counts) {
  if (throws == 0) return;
  uint64_t counted[13] = {};
  countThrows(lanes, state, throws, counted);
  for (int k = 0; k <= 10; ++k) counts[k] += sign * static_cast<int64_t>(counted[2 + k]);
}

// Adds `sign` times the counts of an alignment's throws before its throw x:
// the nearest checkpoint's, with the throws between counted forward from
// whichever of the two comes first.
void addPrefix(Lanes lanes, int alignment, uint64_t x, int64_t sign, RunCounts& counts) {
  const uint64_t checkpoint = nearestCheckpoint(x);
  const uint64_t at = checkpoint * cycleCheckpointThrows;
  const auto& periodCounts = cycleTable.periodCounts[alignment];
  const auto& deviations = cycleTable.deviations[alignment][checkpoint];
  int64_t twelves = static_cast<int64_t>(at);
  for (int k = 0; k < 10; ++k) {
    const int64_t count = int64_t{expectedPrefix(at, periodCounts[k])} + deviations[k];
    counts[k] += sign * count;
    twelves -= count;
  }
  counts[10] += sign * twelves;
  const auto alignmentStep = static_cast<uint64_t>(alignment);
  if (at <= x)
    addCounted(lanes, stateAt(2 * at + alignmentStep), x - at, sign, counts);
  else
    addCounted(lanes, stateAt(2 * x + alignmentStep), at - x, -sign, counts);
}

// Adds the counts of an alignment's throws first to end - 1 (end at most
// 2^31): counted straight where that is no more than moving both ends.
void addRun(Lanes lanes, int alignment, uint64_t first, uint64_t end, RunCounts& counts) {
  if (end - first <= throwsToCheckpoint(first) + throwsToCheckpoint(end)) {
    addCounted(lanes, stateAt(2 * first + static_cast<uint64_t>(alignment)), end - first, 1, counts);
    return;
  }
  addPrefix(lanes, alignment, end, 1, counts);
  addPrefix(lanes, alignment, first, -1, counts);
}
}  // namespace

uint32_t countThrowsByCycle(Lanes lanes, uint32_t seed, Count throws, Count* counts) {
  const uint32_t position = cyclePosition(seed);
  const int alignment = static_cast<int>(position & 1);
  const uint64_t first = position >> 1;
  const Count periods = throws >> 31;
  const auto rest = static_cast<uint64_t>(throws & (throwPeriod - 1));
  RunCounts run{};
  if (first + rest <= throwPeriod) {
    addRun(lanes, alignment, first, first + rest, run);
  } else {
    // Across the end of the period: its last throws, then its first ones.
    addRun(lanes, alignment, first, throwPeriod, run);
    addRun(lanes, alignment, 0, first + rest - throwPeriod, run);
  }
  for (int k = 0; k <= 10; ++k)
    counts[2 + k] += periods * cycleTable.periodCounts[alignment][k] + static_cast<Count>(run[k]);
  // A whole period is 2^32 steps, which bring every state back.
  return seedSteps(2 * rest)(seed);
}

uint32_t countThrowsByCycle(uint32_t seed, Count throws, Count* counts) {
  return countThrowsByCycle(widestLanes(64), seed, throws, counts);
}

uint32_t cyclePosition(uint32_t state) {
  // 2^i steps keep a state's low i bits and flip bit i (the low i + 1 bits
  // run through all their values in 2^(i + 1) steps), so the steps from 0
  // are found bit by bit, from the lowest.
  uint32_t position = 0;
  uint32_t at = 0;
  SeedMap power = seedStep;
  for (uint32_t bit = 1; bit != 0 && at != state; bit <<= 1, power = composed(power, power))
    if (((at ^ state) & bit) != 0) {
      at = power(at);
      position |= bit;
    }
  return position;
}
