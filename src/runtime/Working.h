#pragma once
#include <cfloat>
#include <cstdint>

#include "runtime/Ext80.h"
#include "runtime/FaultErrors.h"
#include "runtime/RunTimeError.h"
#include "runtime/RuntimeState.h"
#include "runtime/WorkingTypes.h"
#include "runtime/X87.h"

// Chooses the arithmetic every computation runs on (runtimeState.arithmetic),
// once at start-up.
void useCoprocessor(bool present);
[[nodiscard]] bool usingCoprocessor();

// The operations through the chosen arithmetic's function table, for when
// the co-processor does not run the hot path; the operators call them.
namespace routed {
Ext80 fromInteger(int value);
Ext80 fromDouble(double value);
Working add(const Working& a, const Working& b);
Working subtract(const Working& a, const Working& b);
Working multiply(const Working& a, const Working& b);
Working divide(const Working& a, const Working& b);
float toReal(const Working& w);
Working fromRealBits(uint32_t bits);
Ordering compare(const Working& a, const Working& b);
}  // namespace routed

inline Working::Working(int value) {
#ifdef DICESTUDY_FAST_X87
  if (fastCoprocessor) {
    native = value;
    return;
  }
#endif
  *this = Working(routed::fromInteger(value));
}

inline Working::Working(double value) {
#ifdef DICESTUDY_FAST_X87
  if (fastCoprocessor) {
    native = value;
    return;
  }
#endif
  *this = Working(routed::fromDouble(value));
}

// The faults found in the unit's status word after an operation; clears them.
void noteCoprocessorFault(uint16_t status, FaultingOperation operation);

#ifdef DICESTUDY_FAST_X87
// Invalid, zero-divide and overflow: the faults that stop the program. With
// them masked, each leaves a result that is not finite (a NaN, an infinity),
// so the status word is read exactly when such a result came out; the quiet
// comparison raises nothing of its own.
inline void checkCoprocessor(long double result, FaultingOperation operation) {
  if (__builtin_expect(__builtin_islessequal(__builtin_fabsl(result), LDBL_MAX), 1)) return;
  uint16_t status;
  // Reading the status needs the result, so the operation has completed.
  asm volatile("fnstsw %0" : "=a"(status) : "f"(result));
  if ((status & X87StatusWord::stoppingFaults) != 0) noteCoprocessorFault(status, operation);
}
#define DICESTUDY_FAST_BINARY(op, expression, operation, slow)     \
  inline Working operator op(const Working& a, const Working& b) { \
    if (fastCoprocessor) {                                         \
      Working r;                                                   \
      r.native = expression;                                       \
      checkCoprocessor(r.native, FaultingOperation::operation);    \
      return r;                                                    \
    }                                                              \
    return slow(a, b);                                             \
  }
#else
#define DICESTUDY_FAST_BINARY(op, expression, operation, slow) \
  inline Working operator op(const Working& a, const Working& b) { return slow(a, b); }
#endif

DICESTUDY_FAST_BINARY(+, a.native + b.native, arithmetic, routed::add)
DICESTUDY_FAST_BINARY(-, a.native - b.native, arithmetic, routed::subtract)
DICESTUDY_FAST_BINARY(*, a.native* b.native, arithmetic, routed::multiply)
DICESTUDY_FAST_BINARY(/, a.native / b.native, division, routed::divide)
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
    if ((status & X87StatusWord::stoppingFaults) != 0) noteCoprocessorFault(status, FaultingOperation::store);
    return result;
  }
#endif
  return routed::toReal(w);
}

inline Working fromRealBits(uint32_t bits) {
#ifdef DICESTUDY_FAST_X87
  if (fastCoprocessor) {
    // A signalling NaN is the unit's invalid load; no Real of the study is one.
    if (__builtin_expect((bits & 0x7FC00000u) == 0x7F800000u && (bits & 0x3FFFFFu) != 0, 0))
      return routed::fromRealBits(bits);
    float value = __builtin_bit_cast(float, bits);
    Working w;
    w.native = value;
    return w;
  }
#endif
  return routed::fromRealBits(bits);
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
      // The unit's ordered comparison: invalid on any NaN.
      noteFaults(FaultingOperation::compare, invalidFault);
      return Ordering::unordered;
    }
    return x < y ? Ordering::less : (x > y ? Ordering::greater : Ordering::equal);
  }
#endif
  return routed::compare(a, b);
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
