#pragma once
#include <cfloat>
#include <cstdint>

#include "runtime/Ext80.h"
#include "runtime/ProgramState.h"
#include "runtime/RunTimeError.h"
#include "runtime/WorkingTypes.h"

// Chooses the arithmetic every computation runs on (programState.arithmetic),
// once at start-up.
void useCoprocessor(bool present);
[[nodiscard]] bool usingCoprocessor();

Ext80 tableFromInteger(int value);
Ext80 tableFromDouble(double value);

inline Working::Working(int value) {
#ifdef DICESTUDY_FAST_X87
  if (fastCoprocessor) {
    native = value;
    return;
  }
#endif
  *this = Working(tableFromInteger(value));
}

inline Working::Working(double value) {
#ifdef DICESTUDY_FAST_X87
  if (fastCoprocessor) {
    native = value;
    return;
  }
#endif
  *this = Working(tableFromDouble(value));
}

// The same operations through the chosen implementation's table.
Working tableAdd(const Working& a, const Working& b);
Working tableSubtract(const Working& a, const Working& b);
Working tableMultiply(const Working& a, const Working& b);
Working tableDivide(const Working& a, const Working& b);
float tableToReal(const Working& w);
Working tableFromRealBits(uint32_t bits);
Ordering tableCompare(const Working& a, const Working& b);
// A fault found in the unit's status word after an operation.
void noteCoprocessorFault(uint16_t status, bool division);

#ifdef DICESTUDY_FAST_X87
// Invalid, zero-divide and overflow: the faults that stop the program. With
// them masked, each leaves a result that is not finite (a NaN, an infinity),
// so the status word is read exactly when such a result came out; the quiet
// comparison raises nothing of its own.
inline void checkCoprocessor(long double result, bool division) {
  if (__builtin_expect(__builtin_islessequal(__builtin_fabsl(result), LDBL_MAX), 1)) return;
  uint16_t status;
  // Reading the status needs the result, so the operation has completed.
  asm volatile("fnstsw %0" : "=a"(status) : "f"(result));
  if ((status & 0x0D) != 0) noteCoprocessorFault(status, division);
}
#define DICESTUDY_FAST_BINARY(op, expression, division, table)     \
  inline Working operator op(const Working& a, const Working& b) { \
    if (fastCoprocessor) {                                         \
      Working r;                                                   \
      r.native = expression;                                       \
      checkCoprocessor(r.native, division);                        \
      return r;                                                    \
    }                                                              \
    return table(a, b);                                            \
  }
#else
#define DICESTUDY_FAST_BINARY(op, expression, division, table) \
  inline Working operator op(const Working& a, const Working& b) { return table(a, b); }
#endif

DICESTUDY_FAST_BINARY(+, a.native + b.native, false, tableAdd)
DICESTUDY_FAST_BINARY(-, a.native - b.native, false, tableSubtract)
DICESTUDY_FAST_BINARY(*, a.native* b.native, false, tableMultiply)
DICESTUDY_FAST_BINARY(/, a.native / b.native, true, tableDivide)
#undef DICESTUDY_FAST_BINARY

// Rounds to binary32 as a store into a Real does, noting the faults.
inline float roundToReal(const Working& w) {
#ifdef DICESTUDY_FAST_X87
  if (fastCoprocessor) {
    float result;
    asm volatile("fsts %0" : "=m"(result) : "t"(w.native));
    // Overflow stores an infinity and an invalid store a NaN; only then can
    // the status word hold a fault of this store.
    if (__builtin_expect(__builtin_islessequal(__builtin_fabsf(result), FLT_MAX), 1)) return result;
    uint16_t status;
    asm volatile("fnstsw %0" : "=a"(status) : "m"(result));
    if ((status & 0x0D) != 0) noteCoprocessorFault(status, false);
    return result;
  }
#endif
  return tableToReal(w);
}

inline Working fromRealBits(uint32_t bits) {
#ifdef DICESTUDY_FAST_X87
  if (fastCoprocessor) {
    // A signalling NaN is the unit's invalid load; no Real of the study is one.
    if (__builtin_expect((bits & 0x7FC00000u) == 0x7F800000u && (bits & 0x3FFFFFu) != 0, 0))
      return tableFromRealBits(bits);
    float value = __builtin_bit_cast(float, bits);
    Working w;
    w.native = value;
    return w;
  }
#endif
  return tableFromRealBits(bits);
}

inline Real& Real::operator=(const Working& w) {
  value = roundToReal(w);
  return *this;
}

inline Real::operator Working() const { return fromRealBits(bits()); }

inline uint32_t Real::bits() const { return __builtin_bit_cast(uint32_t, value); }

inline Ordering compareReals(const Working& a, const Working& b) {
#ifdef DICESTUDY_FAST_X87
  if (fastCoprocessor) {
    long double x = a.native;
    long double y = b.native;
    if (__builtin_expect(__builtin_isunordered(x, y), 0)) {
      noteFault(5);  // the ordered comparison of the unit: invalid on any NaN
      return Ordering::unordered;
    }
    return x < y ? Ordering::less : (x > y ? Ordering::greater : Ordering::equal);
  }
#endif
  return tableCompare(a, b);
}

inline bool operator<(const Working& a, const Working& b) { return compareReals(a, b) == Ordering::less; }
inline bool operator>(const Working& a, const Working& b) { return compareReals(a, b) == Ordering::greater; }
inline bool operator<=(const Working& a, const Working& b) {
  Ordering o = compareReals(a, b);
  return o == Ordering::less || o == Ordering::equal;
}
inline bool operator>=(const Working& a, const Working& b) {
  Ordering o = compareReals(a, b);
  return o == Ordering::greater || o == Ordering::equal;
}
inline bool operator==(const Working& a, const Working& b) { return compareReals(a, b) == Ordering::equal; }

// The standing settings (nearest-even, 64 bits, faults masked) loaded again,
// with whatever is in progress dropped.
void establishArithmeticSettings();
