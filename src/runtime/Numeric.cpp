#include "runtime/Numeric.h"

#include <bit>

#include "runtime/FastCoprocessor.h"
#include "runtime/Machine.h"

uint32_t randomSeed = 0xFFFFFFFFu;

Working timerSeconds() {
  // C is the binary64 nearest to 65536/1193180; the product rounds once.
  static const Working secondsPerTick(std::bit_cast<double>(uint64_t{0x3FAC1F31BA31008BULL}));
  uint32_t ticks = machine().clock.ticksSinceMidnight();
  unsigned flags = 0;
  Working count(arithmetic->fromInteger(ticks));
  return Working(arithmetic->multiply(count.bits, secondsPerTick.bits, Rounding::nearest, flags));
}

void seedFromValue(const Working& x) { randomSeed = std::bit_cast<uint32_t>(roundToReal(x)); }

Working nextRandom() {
  randomSeed = randomSeed * 134775813u + 1u;
  // The upper 31 bits times 2^-31: an exact working value.
  static const Working scale(1.0 / 2147483648.0);
  return Working(static_cast<int>(randomSeed >> 1)) * scale;
}

Working floorOf(const Working& x) {
#ifdef DICESTUDY_FAST_X87
  if (fastCoprocessor) {
    uint16_t status;
    Working r(fastFloor(x.bits, status));
    if (status & fastFaults) {
      noteFault(5);
      fastClearFaults();
    }
    return r;
  }
#endif
  unsigned flags = 0;
  Working r(arithmetic->roundToIntegral(x.bits, Rounding::down, flags));
  if (flags & invalidFault) noteFault(5);
  return r;
}

int16_t roundToInt16(const Working& x) {
#ifdef DICESTUDY_FAST_X87
  if (fastCoprocessor) {
    uint16_t status;
    int16_t v = fastToInt16(x.bits, status);
    if (status & invalidFault) {
      noteFault(6);
      fastClearFaults();
      return 0;
    }
    return v;
  }
#endif
  unsigned flags = 0;
  int64_t v = arithmetic->toInteger(x.bits, Rounding::nearest, 16, flags);
  if (flags & invalidFault) {
    noteFault(6);
    return 0;
  }
  return static_cast<int16_t>(v);
}
