#include "runtime/Working.h"

#include <bit>
#include <cstring>

#include "runtime/FastCoprocessor.h"

const ExtendedArithmetic* arithmetic =
    coprocessorArithmetic != nullptr ? coprocessorArithmetic : &softwareArithmetic;

std::atomic<uint16_t> pendingError{0};

bool fastCoprocessor = false;

void useCoprocessor(bool present) {
  arithmetic = (present && coprocessorArithmetic != nullptr) ? coprocessorArithmetic
                                                             : &softwareArithmetic;
#ifdef DICESTUDY_FAST_X87
  fastCoprocessor = arithmetic == coprocessorArithmetic;
#endif
}

bool usingCoprocessor() { return arithmetic == coprocessorArithmetic; }

void noteFault(uint16_t errorNumber) {
  uint16_t none = 0;
  pendingError.compare_exchange_strong(none, errorNumber);
}

namespace {
// Faults of +, -, * and of compares: invalid is error 5, overflow 6.
void noteArithmetic(unsigned flags) {
  if (flags & invalidFault) noteFault(5);
  else if (flags & overflowFault) noteFault(6);
}

#ifdef DICESTUDY_FAST_X87
// A fault seen in the unit's status word: note it and clear the sticky bits.
void noteFast(uint16_t status, bool division) {
  if (division && (status & (invalidFault | divideByZeroFault))) noteFault(11);
  else noteArithmetic(status);
  fastClearFaults();
}
#define FAST_PATH(call, division)                     \
  if (fastCoprocessor) {                              \
    uint16_t status;                                  \
    Working r(call);                                  \
    if (status & fastFaults) noteFast(status, division); \
    return r;                                         \
  }
#else
#define FAST_PATH(call, division)
#endif
}  // namespace

Working::Working(int value) {
#ifdef DICESTUDY_FAST_X87
  if (fastCoprocessor) {
    bits = fastFromInteger(value);
    return;
  }
#endif
  bits = arithmetic->fromInteger(value);
}

Working::Working(double value) {
  unsigned flags = 0;
  bits = arithmetic->fromBinary64(std::bit_cast<uint64_t>(value), flags);
}

long double Working::approximate() const {
  // Only for diagnostics: decodes the bits without the co-processor.
  int exponent = bits.signExponent & 0x7FFF;
  long double m = static_cast<long double>(bits.significand) / 9223372036854775808.0L;
  long double v = m;
  int e = exponent == 0 ? -16382 : exponent - 16383;
  while (e > 0) {
    v *= 2;
    --e;
  }
  while (e < 0) {
    v /= 2;
    ++e;
  }
  return (bits.signExponent & 0x8000) ? -v : v;
}

Working fromRealBits(uint32_t bits) {
  FAST_PATH(fastFromBinary32(bits, status), false)
  unsigned flags = 0;
  Working w(arithmetic->fromBinary32(bits, flags));
  if (flags & invalidFault) noteFault(5);
  return w;
}

float roundToReal(const Working& w) {
#ifdef DICESTUDY_FAST_X87
  if (fastCoprocessor) {
    uint16_t status;
    uint32_t bits = fastToBinary32(w.bits, status);
    if (status & fastFaults) noteFast(status, false);
    return std::bit_cast<float>(bits);
  }
#endif
  unsigned flags = 0;
  uint32_t bits = arithmetic->toBinary32(w.bits, Rounding::nearest, flags);
  if (flags & overflowFault) noteFault(6);
  else if (flags & invalidFault) noteFault(5);
  return std::bit_cast<float>(bits);
}

Real& Real::operator=(const Working& w) {
  value = roundToReal(w);
  return *this;
}

Real::operator Working() const { return fromRealBits(bits()); }

uint32_t Real::bits() const { return std::bit_cast<uint32_t>(value); }

Working operator+(const Working& a, const Working& b) {
  FAST_PATH(fastAdd(a.bits, b.bits, status), false)
  unsigned flags = 0;
  Working r(arithmetic->add(a.bits, b.bits, Rounding::nearest, flags));
  if (flags) noteArithmetic(flags);
  return r;
}

Working operator-(const Working& a, const Working& b) {
  FAST_PATH(fastSubtract(a.bits, b.bits, status), false)
  unsigned flags = 0;
  Working r(arithmetic->subtract(a.bits, b.bits, Rounding::nearest, flags));
  if (flags) noteArithmetic(flags);
  return r;
}

Working operator*(const Working& a, const Working& b) {
  FAST_PATH(fastMultiply(a.bits, b.bits, status), false)
  unsigned flags = 0;
  Working r(arithmetic->multiply(a.bits, b.bits, Rounding::nearest, flags));
  if (flags) noteArithmetic(flags);
  return r;
}

Working operator/(const Working& a, const Working& b) {
  FAST_PATH(fastDivide(a.bits, b.bits, status), true)
  unsigned flags = 0;
  Working r(arithmetic->divide(a.bits, b.bits, Rounding::nearest, flags));
  // Every invalid division (0/0, inf/inf) and every division by zero is 11.
  if (flags & (invalidFault | divideByZeroFault)) noteFault(11);
  else if (flags & overflowFault) noteFault(6);
  return r;
}

Ordering compareReals(const Working& a, const Working& b) {
#ifdef DICESTUDY_FAST_X87
  if (fastCoprocessor) {
    uint16_t status;
    Ordering o = fastCompare(a.bits, b.bits, status);
    if (status & fastFaults) noteFast(status, false);
    return o;
  }
#endif
  unsigned flags = 0;
  Ordering o = arithmetic->compare(a.bits, b.bits, flags);
  if (flags & invalidFault) noteFault(5);
  return o;
}

bool operator<(const Working& a, const Working& b) { return compareReals(a, b) == Ordering::less; }
bool operator>(const Working& a, const Working& b) { return compareReals(a, b) == Ordering::greater; }
bool operator<=(const Working& a, const Working& b) {
  Ordering o = compareReals(a, b);
  return o == Ordering::less || o == Ordering::equal;
}
bool operator>=(const Working& a, const Working& b) {
  Ordering o = compareReals(a, b);
  return o == Ordering::greater || o == Ordering::equal;
}
bool operator==(const Working& a, const Working& b) { return compareReals(a, b) == Ordering::equal; }

void establishArithmeticSettings() {
#ifdef DICESTUDY_FAST_X87
  if (coprocessorArithmetic != nullptr) fastStandingSettings();
#endif
}
