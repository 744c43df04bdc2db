#pragma once
// The hot path on the host's x87 unit under the standing settings (nearest,
// 64 bits, all faults masked, loaded once by establishArithmeticSettings):
// no control word changes per operation, only the status word is read.
#include <cfloat>
#include <cstdint>
#include <cstring>

#include "runtime/Ext80.h"

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64 && defined(__GNUC__)
#define DICESTUDY_FAST_X87 1

struct FastBytes {
  unsigned char bytes[10];
};

inline FastBytes fastBytes(const Ext80& a) {
  FastBytes m;
  std::memcpy(m.bytes, &a.significand, 8);
  std::memcpy(m.bytes + 8, &a.signExponent, 2);
  return m;
}

inline Ext80 fastValue(const FastBytes& m) {
  Ext80 a;
  std::memcpy(&a.significand, m.bytes, 8);
  std::memcpy(&a.signExponent, m.bytes + 8, 2);
  return a;
}

// Invalid, zero-divide and overflow: the faults that stop the program.
constexpr uint16_t fastFaults = 0x0D;

inline void fastClearFaults() { asm volatile("fnclex"); }

#define FAST_X87_BINARY(name, instruction)                                                       \
  inline Ext80 name(const Ext80& a, const Ext80& b, uint16_t& status) {                          \
    FastBytes x = fastBytes(a), y = fastBytes(b), out;                                           \
    asm volatile("fldt %[y]\n\tfldt %[x]\n\t" instruction                                         \
                 " %%st(1), %%st\n\tfstpt %[out]\n\tfstp %%st(0)\n\tfnstsw %[status]"             \
                 : [status] "=m"(status), [out] "=m"(out)                                        \
                 : [x] "m"(x), [y] "m"(y)                                                        \
                 : "st", "st(1)");                                                               \
    return fastValue(out);                                                                       \
  }

FAST_X87_BINARY(fastAdd, "fadd")
FAST_X87_BINARY(fastSubtract, "fsub")
FAST_X87_BINARY(fastMultiply, "fmul")
FAST_X87_BINARY(fastDivide, "fdiv")
#undef FAST_X87_BINARY

// Ordered compare: a NaN gives unordered and the invalid fault.
inline Ordering fastCompare(const Ext80& a, const Ext80& b, uint16_t& status) {
  FastBytes x = fastBytes(a), y = fastBytes(b);
  uint16_t sw;
  asm volatile("fldt %[y]\n\tfldt %[x]\n\tfcompp\n\tfnstsw %[sw]"
               : [sw] "=a"(sw)
               : [x] "m"(x), [y] "m"(y)
               : "st", "st(1)", "cc");
  status = sw;
  // C3 C2 C0 after comparing st(0)=a with st(1)=b.
  unsigned c0 = (sw >> 8) & 1, c2 = (sw >> 10) & 1, c3 = (sw >> 14) & 1;
  if (c2) return Ordering::unordered;
  if (c3) return Ordering::equal;
  return c0 ? Ordering::less : Ordering::greater;
}

inline Ext80 fastFromBinary32(uint32_t bits, uint16_t& status) {
  FastBytes out;
  asm volatile("flds %[in]\n\tfstpt %[out]\n\tfnstsw %[status]"
               : [status] "=m"(status), [out] "=m"(out)
               : [in] "m"(bits)
               : "st");
  return fastValue(out);
}

inline uint32_t fastToBinary32(const Ext80& a, uint16_t& status) {
  FastBytes x = fastBytes(a);
  uint32_t bits;
  asm volatile("fldt %[x]\n\tfstps %[out]\n\tfnstsw %[status]"
               : [status] "=m"(status), [out] "=m"(bits)
               : [x] "m"(x)
               : "st");
  return bits;
}

inline Ext80 fastFromInteger(int64_t v) {
  FastBytes out;
  asm volatile("fildll %[in]\n\tfstpt %[out]" : [out] "=m"(out) : [in] "m"(v) : "st");
  return fastValue(out);
}

inline int16_t fastToInt16(const Ext80& a, uint16_t& status) {
  FastBytes x = fastBytes(a);
  int16_t v;
  asm volatile("fldt %[x]\n\tfistps %[out]\n\tfnstsw %[status]"
               : [status] "=m"(status), [out] "=m"(v)
               : [x] "m"(x)
               : "st");
  return v;
}

// The largest integer not above a, from the standing round-to-nearest: the
// nearest integer, one less where that lies above a.
inline Ext80 fastFloor(const Ext80& a, uint16_t& status) {
  FastBytes x = fastBytes(a), out;
  asm volatile(
      "fldt %[x]\n\t"
      "fld %%st(0)\n\t"
      "frndint\n\t"
      "fucomi %%st(1), %%st\n\t"
      "jbe 1f\n\t"
      "fld1\n\t"
      "fchs\n\t"
      "faddp\n\t"
      "1:\n\t"
      "fstpt %[out]\n\t"
      "fstp %%st(0)\n\t"
      "fnstsw %[status]"
      : [status] "=m"(status), [out] "=m"(out)
      : [x] "m"(x)
      : "st", "st(1)", "st(2)", "cc");
  return fastValue(out);
}

inline void fastStandingSettings() {
  uint16_t cw = 0x037F;
  asm volatile("fldcw %[cw]\n\tfnclex" : : [cw] "m"(cw));
}
#endif
