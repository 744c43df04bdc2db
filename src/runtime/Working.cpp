#include "runtime/Working.h"

#include <bit>
#include <cstring>

void useCoprocessor(bool present) {
  arithmetic = (present && coprocessorArithmetic != nullptr) ? coprocessorArithmetic : &softwareArithmetic;
#ifdef DICESTUDY_FAST_X87
  fastCoprocessor = arithmetic == coprocessorArithmetic;
#endif
}

bool usingCoprocessor() { return arithmetic == coprocessorArithmetic; }

namespace {
// Faults of +, -, *, stores and compares: invalid is error 5, overflow 6.
void noteArithmetic(unsigned flags) {
  if (flags & invalidFault)
    noteFault(5);
  else if (flags & overflowFault)
    noteFault(6);
}

// Every invalid division (0/0, inf/inf) and every division by zero is 11.
void noteDivision(unsigned flags) {
  if (flags & (invalidFault | divideByZeroFault))
    noteFault(11);
  else if (flags & overflowFault)
    noteFault(6);
}
}  // namespace

void noteCoprocessorFault(uint16_t status, bool division) {
  if (division)
    noteDivision(status);
  else
    noteArithmetic(status);
#ifdef DICESTUDY_FAST_X87
  asm volatile("fnclex");
#endif
}

Ext80 tableFromInteger(int value) { return arithmetic->fromInteger(value); }

Ext80 tableFromDouble(double value) {
  unsigned flags = 0;
  return arithmetic->fromBinary64(std::bit_cast<uint64_t>(value), flags);
}

long double Working::approximate() const {
  // Only for diagnostics: decodes the bits without the co-processor.
  int exponent = bits().signExponent & 0x7FFF;
  long double v = static_cast<long double>(bits().significand) / 9223372036854775808.0L;
  int e = exponent == 0 ? -16382 : exponent - 16383;
  while (e > 0) {
    v *= 2;
    --e;
  }
  while (e < 0) {
    v /= 2;
    ++e;
  }
  return (bits().signExponent & 0x8000) ? -v : v;
}

Working tableFromRealBits(uint32_t bits) {
  unsigned flags = 0;
  Working w(arithmetic->fromBinary32(bits, flags));
  if (flags & invalidFault) noteFault(5);
  return w;
}

float tableToReal(const Working& w) {
  unsigned flags = 0;
  uint32_t bits = arithmetic->toBinary32(w.bits(), Rounding::nearest, flags);
  if (flags & overflowFault)
    noteFault(6);
  else if (flags & invalidFault)
    noteFault(5);
  return std::bit_cast<float>(bits);
}

Working tableAdd(const Working& a, const Working& b) {
  unsigned flags = 0;
  Working r(arithmetic->add(a.bits(), b.bits(), Rounding::nearest, flags));
  if (flags) noteArithmetic(flags);
  return r;
}

Working tableSubtract(const Working& a, const Working& b) {
  unsigned flags = 0;
  Working r(arithmetic->subtract(a.bits(), b.bits(), Rounding::nearest, flags));
  if (flags) noteArithmetic(flags);
  return r;
}

Working tableMultiply(const Working& a, const Working& b) {
  unsigned flags = 0;
  Working r(arithmetic->multiply(a.bits(), b.bits(), Rounding::nearest, flags));
  if (flags) noteArithmetic(flags);
  return r;
}

Working tableDivide(const Working& a, const Working& b) {
  unsigned flags = 0;
  Working r(arithmetic->divide(a.bits(), b.bits(), Rounding::nearest, flags));
  if (flags) noteDivision(flags);
  return r;
}

Ordering tableCompare(const Working& a, const Working& b) {
  unsigned flags = 0;
  Ordering o = arithmetic->compare(a.bits(), b.bits(), flags);
  if (flags & invalidFault) noteFault(5);
  return o;
}

void establishArithmeticSettings() {
#ifdef DICESTUDY_FAST_X87
  if (coprocessorArithmetic != nullptr) {
    uint16_t standing = 0x037F;
    asm volatile("fldcw %0\n\tfnclex" : : "m"(standing));
  }
#endif
}
