#pragma once
#include <cstdint>

#include "runtime/Working.h"

// The generator's whole state.
extern uint32_t randomSeed;

// Seconds since midnight from the tick clock, rounded once to working format.
Working timerSeconds();
// The seed becomes the binary32 pattern of x.
void seedFromValue(const Working& x);
// One step of the generator; 0 <= r < 1, exact in the working format.
Working nextRandom();
// The largest integer not above x, still a working value.
Working floorOf(const Working& x);
// Nearest integer, halves to even; outside the 16-bit range is error 6.
int16_t roundToInt16(const Working& x);
