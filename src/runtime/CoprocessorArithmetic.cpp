// The host's own x87 unit. Every operation runs in one asm block, from
// setting the control word to reading the status word, so that the compiler
// can neither move the arithmetic past the flag reads nor do it in SSE.
#include <cstring>

#include "runtime/Ext80.h"
#include "runtime/X87.h"

#ifdef DICESTUDY_FAST_X87

namespace {
// The ten bytes of an extended value as the unit loads and stores them.
struct X87Bytes {
  // A bare byte array has no padding, so its size is exactly the memory operand of fldt and fstpt;
  // Ext80 itself has padding at its end.
  unsigned char bytes[10];
};
}  // namespace

// The significand fills bytes 0 to 7 and the sign and exponent bytes 8 and 9, low byte first. For
// 1.0 (8000000000000000h, 3FFFh) that is seven zero bytes, then 80h, FFh, 3Fh.
static X87Bytes toBytes(Ext80 a) {
  X87Bytes m;
  std::memcpy(m.bytes, &a.significand, 8);
  std::memcpy(m.bytes + 8, &a.signExponent, 2);
  return m;
}

static Ext80 fromBytes(const X87Bytes& m) {
  Ext80 a;
  std::memcpy(&a.significand, m.bytes, 8);
  std::memcpy(&a.signExponent, m.bytes + 8, 2);
  return a;
}

// The asm bodies below are bracketed by these: save and set the control
// word and clear the faults; then read the faults and restore the word.
#define X87_ENTER "fnstcw %[saved]\n\tfldcw %[cw]\n\tfnclex\n\t"
// The status is read after the body's store, so faults raised by narrowing a value into memory are
// caught along with those of the arithmetic.
#define X87_LEAVE "\n\tfnstsw %[status]\n\tfldcw %[saved]"

// Loading y first leaves a in st(0) and b in st(1), so the instruction computes a op b; for
// subtract and divide the order matters: 7 and 2 give 5, not -5. The first pop stores the result
// and the second drops b, leaving the register stack as it was found. Faults are ORed into flags,
// so a caller can gather them over several operations but must set flags to zero first.
#define X87_BINARY(name, instruction)                                                 \
  static Ext80 name(Ext80 a, Ext80 b, Rounding r, unsigned& flags) {                  \
    X87Bytes x = toBytes(a), y = toBytes(b), out;                                     \
    uint16_t cw = X87ControlWord::masked(r), saved, status;                           \
    asm volatile(X87_ENTER "fldt %[y]\n\tfldt %[x]\n\t" instruction                   \
                           " %%st(1), %%st\n\tfstpt %[out]\n\tfstp %%st(0)" X87_LEAVE \
                 : [saved] "=m"(saved), [status] "=m"(status), [out] "=m"(out)        \
                 : [cw] "m"(cw), [x] "m"(x), [y] "m"(y)                               \
                 : "st", "st(1)");                                                    \
    flags |= status & X87StatusWord::faults;                                          \
    return fromBytes(out);                                                            \
  }

X87_BINARY(x87Add, "fadd")
X87_BINARY(x87Subtract, "fsub")
X87_BINARY(x87Multiply, "fmul")
X87_BINARY(x87Divide, "fdiv")

static Ordering x87Compare(Ext80 a, Ext80 b, unsigned& flags) {
  // Same load order as the binary operations, so the condition codes describe a against b. fcompp
  // pops both operands, and the status word is the only result.
  X87Bytes x = toBytes(a), y = toBytes(b);
  // Comparing does not round; the direction is only there to complete the control word.
  uint16_t cw = X87ControlWord::masked(Rounding::nearest), saved, status;
  asm volatile(X87_ENTER "fldt %[y]\n\tfldt %[x]\n\tfcompp" X87_LEAVE
               : [saved] "=m"(saved), [status] "=m"(status)
               : [cw] "m"(cw), [x] "m"(x), [y] "m"(y)
               : "st", "st(1)");
  flags |= status & X87StatusWord::faults;
  // The unit sets no code for a > b, C0 for a < b, C3 for equal, and C0, C2 and C3 together for a
  // NaN, which therefore reaches the default case. Comparing 3 with 5 sets C0 alone and gives
  // less.
  switch (status & X87StatusWord::conditionCodes) {
    case 0:
      return Ordering::greater;
    case X87StatusWord::c0:
      return Ordering::less;
    case X87StatusWord::c3:
      return Ordering::equal;
    default:
      return Ordering::unordered;
  }
}

// frndint takes its direction from the control word just loaded: -2.5 becomes -3 rounding down,
// but -2 rounding to nearest or toward zero.
static Ext80 x87RoundToIntegral(Ext80 a, Rounding r, unsigned& flags) {
  X87Bytes x = toBytes(a), out;
  uint16_t cw = X87ControlWord::masked(r), saved, status;
  asm volatile(X87_ENTER "fldt %[x]\n\tfrndint\n\tfstpt %[out]" X87_LEAVE
               : [saved] "=m"(saved), [status] "=m"(status), [out] "=m"(out)
               : [cw] "m"(cw), [x] "m"(x)
               : "st");
  flags |= status & X87StatusWord::faults;
  return fromBytes(out);
}

// Loads an extended value and stores it with the given instruction.
#define X87_STORE(name, type, instruction)                                     \
  static type name(Ext80 a, Rounding r, unsigned& flags) {                     \
    X87Bytes x = toBytes(a);                                                   \
    type out;                                                                  \
    uint16_t cw = X87ControlWord::masked(r), saved, status;                    \
    asm volatile(X87_ENTER "fldt %[x]\n\t" instruction " %[out]" X87_LEAVE     \
                 : [saved] "=m"(saved), [status] "=m"(status), [out] "=m"(out) \
                 : [cw] "m"(cw), [x] "m"(x)                                    \
                 : "st");                                                      \
    flags |= status & X87StatusWord::faults;                                   \
    return out;                                                                \
  }

// The store does the rounding, so 2.5 becomes 2 to nearest and 3 upward. The suffix s means 16
// bits for fistp but 32 for fstp, and l means 32 and 64, so each instruction must match its type's
// width. The binary32 and binary64 results are bit patterns, not numbers.
X87_STORE(x87ToInt16, int16_t, "fistps")
X87_STORE(x87ToInt32, int32_t, "fistpl")
X87_STORE(x87ToInt64, int64_t, "fistpll")
X87_STORE(x87ToBinary32, uint32_t, "fstps")
X87_STORE(x87ToBinary64, uint64_t, "fstpl")

static int64_t x87ToInteger(Ext80 a, Rounding r, int bits, unsigned& flags) {
  // Narrow results are sign-extended on return, so 40000 at 16 bits comes back as -32768 with the
  // invalid fault. Widths other than 16 and 32 use the 64-bit store.
  if (bits == 16) return x87ToInt16(a, r, flags);
  if (bits == 32) return x87ToInt32(a, r, flags);
  return x87ToInt64(a, r, flags);
}

// Loads a value with the given instruction and stores it as extended.
#define X87_LOAD(name, type, instruction)                                      \
  static Ext80 name(type in, unsigned& flags) {                                \
    X87Bytes out;                                                              \
    uint16_t cw = X87ControlWord::masked(Rounding::nearest), saved, status;    \
    asm volatile(X87_ENTER instruction " %[in]\n\tfstpt %[out]" X87_LEAVE      \
                 : [saved] "=m"(saved), [status] "=m"(status), [out] "=m"(out) \
                 : [cw] "m"(cw), [in] "m"(in)                                  \
                 : "st");                                                      \
    flags |= status & X87StatusWord::faults;                                   \
    return fromBytes(out);                                                     \
  }

// These loads are exact, since 64 significand bits hold any binary32, binary64 or int64_t value;
// the flags matter for operands such as signalling NaNs.
X87_LOAD(x87FromBinary32, uint32_t, "flds")
X87_LOAD(x87FromBinary64, uint64_t, "fldl")
X87_LOAD(x87LoadInteger, int64_t, "fildll")

static Ext80 x87FromInteger(int64_t v) {
  // Loading an integer raises no fault, so there is nothing to hand back.
  unsigned ignored = 0;
  return x87LoadInteger(v, ignored);
}

// The entries are matched to the members by position. The four binary operations share one
// signature, so swapping two of them would still compile.
static const ExtendedArithmetic x87Arithmetic{
    x87Add,       x87Subtract,    x87Multiply,     x87Divide,       x87Compare,    x87RoundToIntegral,
    x87ToInteger, x87FromInteger, x87FromBinary32, x87FromBinary64, x87ToBinary32, x87ToBinary64,
};

const ExtendedArithmetic* const coprocessorArithmetic = &x87Arithmetic;

#else

// With null here, ProgramState starts on softwareArithmetic. The pointer is a constant, so it is
// set before any constructor reads it.
const ExtendedArithmetic* const coprocessorArithmetic = nullptr;

#endif
