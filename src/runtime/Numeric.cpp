#include "runtime/Numeric.h"

#include <bit>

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
  unsigned flags = 0;
  Ext80 upper = arithmetic->fromInteger(randomSeed >> 1);
  static const Working scale(1.0 / 2147483648.0);
  return Working(arithmetic->multiply(upper, scale.bits, Rounding::nearest, flags));
}

Working floorOf(const Working& x) {
  unsigned flags = 0;
  Working r(arithmetic->roundToIntegral(x.bits, Rounding::down, flags));
  if (flags & invalidFault) noteFault(5);
  return r;
}

int16_t roundToInt16(const Working& x) {
  unsigned flags = 0;
  int64_t v = arithmetic->toInteger(x.bits, Rounding::nearest, 16, flags);
  if (flags & invalidFault) {
    noteFault(6);
    return 0;
  }
  return static_cast<int16_t>(v);
}
