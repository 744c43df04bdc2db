#include "runtime/Numeric.h"

#include <bit>

#include "runtime/Machine.h"

Working timerSeconds() {
  // C is the binary64 nearest to 65536/1193180; the product rounds once.
  const Working secondsPerTick(std::bit_cast<double>(uint64_t{0x3FAC1F31BA31008BULL}));
  uint32_t ticks = machine().clock.ticksSinceMidnight();
  return Working(arithmetic->fromInteger(ticks)) * secondsPerTick;
}

void seedFromValue(const Working& x) { randomSeed = std::bit_cast<uint32_t>(roundToReal(x)); }

Working tableFloor(const Working& x) {
  unsigned flags = 0;
  Working r(arithmetic->roundToIntegral(x.bits(), Rounding::down, flags));
  if (flags & invalidFault) noteFault(5);
  return r;
}

int16_t tableRoundToInt16(const Working& x) {
  unsigned flags = 0;
  int64_t v = arithmetic->toInteger(x.bits(), Rounding::nearest, 16, flags);
  if (flags & invalidFault) {
    noteFault(6);
    return 0;
  }
  return static_cast<int16_t>(v);
}

void noteConversionFault() {
  noteFault(6);
#ifdef DICESTUDY_FAST_X87
  asm volatile("fnclex");
#endif
}
