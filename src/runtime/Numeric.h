#pragma once
#include <climits>
#include <cstdint>

#include "runtime/Working.h"

// Seconds since midnight from the tick clock, rounded once to working format.
Working timerSeconds();
// The same in two steps, for a caller that keeps the clock reading too.
uint32_t timerTicks();
Working secondsAtTicks(uint32_t ticks);
// The seed becomes the binary32 pattern of x.
void seedFromValue(const Working& x);
namespace routed {
Working floor(const Working& x);
int16_t roundToInt16(const Working& x);
}  // namespace routed

// The generator's step, seed -> multiplier * seed + increment (mod 2^32).
inline constexpr uint32_t generatorMultiplier = 134775813U;
inline constexpr uint32_t generatorIncrement = 1U;

// One step of the generator; 0 <= r < 1, exact in the working format.
inline Working nextRandom() {
  randomSeed = randomSeed * generatorMultiplier + generatorIncrement;
  // The upper 31 bits times 2^-31: an exact working value.
  return Working(static_cast<int>(randomSeed >> 1)) * Working(1.0 / 2147483648.0);
}

// The largest integer not above x, still a working value.
inline Working floorOf(const Working& x) {
#ifdef DICESTUDY_FAST_X87
  if (fastCoprocessor) {
    // The nearest integer, one less where that lies above x: the floor,
    // without changing the standing rounding.
    long double v = x.native;
    long double n;
    asm("frndint" : "=t"(n) : "0"(v));
    if (n > v) n = n - 1;
    Working r;
    r.native = n;
    return r;
  }
#endif
  return routed::floor(x);
}

// Nearest integer, halves to even; outside the 16-bit range is error 6.
inline int16_t roundToInt16(const Working& x) {
#ifdef DICESTUDY_FAST_X87
  if (fastCoprocessor) {
    int16_t v;
    asm volatile("fists %0" : "=m"(v) : "t"(x.native));
    // An invalid conversion stores the integer indefinite, -32768; only then
    // is the status word needed to tell it from a true -32768.
    if (__builtin_expect(v != INT16_MIN, 1)) return v;
    uint16_t status;
    asm volatile("fnstsw %0" : "=a"(status) : "m"(v));
    if ((status & invalidFault) != 0) {
      noteCoprocessorFault(status, FaultingOperation::integerConversion);
      return 0;
    }
    return v;
  }
#endif
  return routed::roundToInt16(x);
}
