#pragma once
#include <cfloat>
#include <cstdint>
#include <cstring>

#include "runtime/Ext80.h"
#include "runtime/RunTimeError.h"

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64 && defined(__GNUC__)
// long double is the co-processor's own format here, so the hot path can
// leave values in the unit's registers from one operation to the next.
#define DICESTUDY_FAST_X87 1
#endif

// The arithmetic every computation runs on, chosen once at start-up.
extern const ExtendedArithmetic* arithmetic;
void useCoprocessor(bool present);
[[nodiscard]] bool usingCoprocessor();
// True while the co-processor runs the hot path under the standing settings.
extern bool fastCoprocessor;

Ext80 tableFromInteger(int value);
Ext80 tableFromDouble(double value);

// A value in the 80-bit working format. Every operation on it rounds to
// nearest-even in that format; faults are noted, never thrown.
struct Working {
#ifdef DICESTUDY_FAST_X87
  // The ten bytes as the co-processor holds them; a lone long double is
  // passed and returned in the unit's own registers.
  long double native;
  Working() : native(0) {}
  explicit Working(Ext80 value) : native(0) {
    std::memcpy(&native, &value.significand, 8);
    std::memcpy(reinterpret_cast<char*>(&native) + 8, &value.signExponent, 2);
  }
  [[nodiscard]] Ext80 bits() const {
    Ext80 value;
    std::memcpy(&value.significand, &native, 8);
    std::memcpy(&value.signExponent, reinterpret_cast<const char*>(&native) + 8, 2);
    return value;
  }
#else
  Ext80 value_;
  Working() = default;
  explicit Working(Ext80 value) : value_(value) {}
  [[nodiscard]] Ext80 bits() const { return value_; }
#endif
  Working(int value) {  // NOLINT(google-explicit-constructor): constants widen exactly
#ifdef DICESTUDY_FAST_X87
    if (fastCoprocessor) {
      native = value;
      return;
    }
#endif
    *this = Working(tableFromInteger(value));
  }
  Working(double value) {  // NOLINT(google-explicit-constructor)
#ifdef DICESTUDY_FAST_X87
    if (fastCoprocessor) {
      native = value;
      return;
    }
#endif
    *this = Working(tableFromDouble(value));
  }
  [[nodiscard]] long double approximate() const;
};

// A variable of the study: IEEE 754 binary32. Loading it widens exactly;
// storing rounds once to nearest-even and an out-of-range store is error 6.
struct Real {
  float value = 0.0F;
  Real() = default;
  Real(float v) : value(v) {}  // NOLINT(google-explicit-constructor)
  Real& operator=(const Working& w);
  Real& operator=(float v) {
    value = v;
    return *this;
  }
  operator Working() const;  // NOLINT(google-explicit-constructor)
  [[nodiscard]] uint32_t bits() const;
};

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
