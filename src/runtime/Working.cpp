/*
 * Picks software or co-processor arithmetic and runs the Working operations through the chosen
 * function table. The choice made by useCoprocessor sits in currentArithmetic, which every
 * function in routed calls through. Each operation there gathers its faults in a local flags word
 * and passes them to noteFaults with the kind of operation, while the conversions from int and
 * double report none.
 */
#include "runtime/Working.h"

#include <bit>
#include <cstring>

void useCoprocessor(bool present) {
  // Without a co-processor table the software one is used, even when present is true.
  currentArithmetic =
      (present && coprocessorArithmetic != nullptr) ? coprocessorArithmetic : &softwareArithmetic;
#ifdef DICESTUDY_FAST_X87
  // Set after the choice above, so the inline fast path and the table agree.
  fastCoprocessor = currentArithmetic == coprocessorArithmetic;
#endif
}

bool usingCoprocessor() { return currentArithmetic == coprocessorArithmetic; }

void noteCoprocessorFault(uint16_t status, FaultingOperation operation) {
  noteFaults(operation, status & X87StatusWord::faults);
#ifdef DICESTUDY_FAST_X87
  // The unit's fault bits stay set until cleared; left standing, they would be blamed on the next
  // operation whose result is not finite.
  asm volatile("fnclex");
#endif
}

namespace routed {
Ext80 fromInteger(int value) { return currentArithmetic->fromInteger(value); }

Ext80 fromDouble(double value) {
  unsigned flags = 0;
  return currentArithmetic->fromBinary64(std::bit_cast<uint64_t>(value), flags);
}

Working fromRealBits(uint32_t bits) {
  unsigned flags = 0;
  Working w(currentArithmetic->fromBinary32(bits, flags));
  noteFaults(FaultingOperation::load, flags);
  return w;
}

float toReal(const Working& w) {
  unsigned flags = 0;
  uint32_t bits = currentArithmetic->toBinary32(w.bits(), Rounding::nearest, flags);
  noteFaults(FaultingOperation::store, flags);
  return std::bit_cast<float>(bits);
}

Working add(const Working& a, const Working& b) {
  unsigned flags = 0;
  Working r(currentArithmetic->add(a.bits(), b.bits(), Rounding::nearest, flags));
  noteFaults(FaultingOperation::arithmetic, flags);
  return r;
}

Working subtract(const Working& a, const Working& b) {
  unsigned flags = 0;
  Working r(currentArithmetic->subtract(a.bits(), b.bits(), Rounding::nearest, flags));
  noteFaults(FaultingOperation::arithmetic, flags);
  return r;
}

Working multiply(const Working& a, const Working& b) {
  unsigned flags = 0;
  Working r(currentArithmetic->multiply(a.bits(), b.bits(), Rounding::nearest, flags));
  noteFaults(FaultingOperation::arithmetic, flags);
  return r;
}

Working divide(const Working& a, const Working& b) {
  unsigned flags = 0;
  Working r(currentArithmetic->divide(a.bits(), b.bits(), Rounding::nearest, flags));
  noteFaults(FaultingOperation::division, flags);
  return r;
}

Ordering compare(const Working& a, const Working& b) {
  unsigned flags = 0;
  Ordering o = currentArithmetic->compare(a.bits(), b.bits(), flags);
  noteFaults(FaultingOperation::compare, flags);
  return o;
}
}  // namespace routed

void establishArithmeticSettings() {
#ifdef DICESTUDY_FAST_X87
  if (coprocessorArithmetic != nullptr) {
    // fldcw loads from memory only, so the constant is copied to a local that has an address.
    uint16_t standing = X87ControlWord::standing;
    asm volatile("fldcw %0\n\tfnclex" : : "m"(standing));
  }
#endif
}
