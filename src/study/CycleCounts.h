#pragma once
#include <cstdint>

#include "study/Count.h"
#include "study/ThrowCounts.h"

// Counting by the generator's cycle. All 2^32 states form one cycle, so the
// throws (two steps each) repeat every 2^31 throws: a count is whole periods
// (study/CycleTable.h holds each alignment's) and a run of fewer throws,
// read from the prefix counts at the table's checkpoints with each end of
// the run moved to its nearest checkpoint by the lanes.

// Adds to counts[2..12] how often each sum came up in `throws` throws from
// the generator state `seed` (the state before the throw's first step), and
// returns the state after them. Its time does not depend on `throws`: it
// counts at most one checkpoint's stretch (2^20 throws) in `lanes`.
uint32_t countThrowsByCycle(Lanes lanes, uint32_t seed, Count throws, Count* counts);
// The same in the widest lanes this processor runs.
uint32_t countThrowsByCycle(uint32_t seed, Count throws, Count* counts);

// The number of steps from state 0 to `state` (at most 32 squarings, bit by
// bit with the step's 2^i-th power).
uint32_t cyclePosition(uint32_t state);
