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

void noteCoprocessorFault(uint16_t status, FaultingOperation operation) {
  noteFaults(operation, status & X87StatusWord::faults);
#ifdef DICESTUDY_FAST_X87
  asm volatile("fnclex");
#endif
}

Ext80 routedFromInteger(int value) { return arithmetic->fromInteger(value); }

Ext80 routedFromDouble(double value) {
  unsigned flags = 0;
  return arithmetic->fromBinary64(std::bit_cast<uint64_t>(value), flags);
}

Working routedFromRealBits(uint32_t bits) {
  unsigned flags = 0;
  Working w(arithmetic->fromBinary32(bits, flags));
  noteFaults(FaultingOperation::load, flags);
  return w;
}

float routedToReal(const Working& w) {
  unsigned flags = 0;
  uint32_t bits = arithmetic->toBinary32(w.bits(), Rounding::nearest, flags);
  noteFaults(FaultingOperation::store, flags);
  return std::bit_cast<float>(bits);
}

Working routedAdd(const Working& a, const Working& b) {
  unsigned flags = 0;
  Working r(arithmetic->add(a.bits(), b.bits(), Rounding::nearest, flags));
  noteFaults(FaultingOperation::arithmetic, flags);
  return r;
}

Working routedSubtract(const Working& a, const Working& b) {
  unsigned flags = 0;
  Working r(arithmetic->subtract(a.bits(), b.bits(), Rounding::nearest, flags));
  noteFaults(FaultingOperation::arithmetic, flags);
  return r;
}

Working routedMultiply(const Working& a, const Working& b) {
  unsigned flags = 0;
  Working r(arithmetic->multiply(a.bits(), b.bits(), Rounding::nearest, flags));
  noteFaults(FaultingOperation::arithmetic, flags);
  return r;
}

Working routedDivide(const Working& a, const Working& b) {
  unsigned flags = 0;
  Working r(arithmetic->divide(a.bits(), b.bits(), Rounding::nearest, flags));
  noteFaults(FaultingOperation::division, flags);
  return r;
}

Ordering routedCompare(const Working& a, const Working& b) {
  unsigned flags = 0;
  Ordering o = arithmetic->compare(a.bits(), b.bits(), flags);
  noteFaults(FaultingOperation::compare, flags);
  return o;
}

void establishArithmeticSettings() {
#ifdef DICESTUDY_FAST_X87
  if (coprocessorArithmetic != nullptr) {
    uint16_t standing = X87ControlWord::standing;
    asm volatile("fldcw %0\n\tfnclex" : : "m"(standing));
  }
#endif
}
