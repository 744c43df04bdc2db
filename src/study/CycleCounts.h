#pragma once
#include <cstdint>

#include "study/Count.h"

// Adds to counts[2..12] how often each sum came up in `throws` throws from
// the generator state `seed`, and returns the state after them.
uint32_t countThrowsByCycle(uint32_t seed, Count throws, Count* counts);
// The number of steps from state 0 to `state`.
uint32_t cyclePosition(uint32_t state);
