/*
 * Reads the tick clock as seconds, seeds the generator, and provides the routed floor and 16-bit
 * rounding, which go through the current arithmetic table and note their faults.
 */
#include "runtime/Numeric.h"

#include <bit>

#include "runtime/Machine.h"

uint32_t timerTicks() { return machine().clock.ticksSinceMidnight(); }

Working secondsAtTicks(uint32_t ticks) {
  // C is the binary64 nearest to 65536/1193180; the product rounds once.
  const Working secondsPerTick(std::bit_cast<double>(uint64_t{0x3FAC1F31BA31008BULL}));
  // The count converts exactly; 18 ticks give about 0.9887 seconds.
  return Working(currentArithmetic->fromInteger(ticks)) * secondsPerTick;
}

Working timerSeconds() { return secondsAtTicks(timerTicks()); }

// The seed is the bit pattern, not the number: 1.0 gives 3F800000h.
void seedFromValue(const Working& x) { randomSeed = std::bit_cast<uint32_t>(roundToReal(x)); }

namespace routed {
Working floor(const Working& x) {
  unsigned flags = 0;
  Working r(currentArithmetic->roundToIntegral(x.bits(), Rounding::down, flags));
  noteFaults(FaultingOperation::roundToIntegral, flags);
  return r;
}

int16_t roundToInt16(const Working& x) {
  unsigned flags = 0;
  int64_t v = currentArithmetic->toInteger(x.bits(), Rounding::nearest, 16, flags);
  // Out of range or NaN notes error 6 and returns 0, as the inline version does.
  if (flags & invalidFault) {
    noteFaults(FaultingOperation::integerConversion, flags);
    return 0;
  }
  return static_cast<int16_t>(v);
}
}  // namespace routed
