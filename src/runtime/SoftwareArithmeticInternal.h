#pragma once
// Shared pieces of the portable extended-format implementation.
#include <cstdint>

#include "runtime/Ext80.h"

// The internals of the software arithmetic; its callers use softwareArithmetic
// (Ext80.h) alone.
namespace soft80 {

using Wide = unsigned __int128;

enum class Kind { zero, finite, infinity, quietNaN, signallingNaN };

// An operand taken apart. Finite non-zero values always carry the integer bit
// in bit 63; a denormal is normalised here, so its exponent drops below the
// format's range, which keeps the arithmetic free of special cases.
struct Unpacked {
  Kind kind = Kind::zero;
  bool sign = false;
  bool denormal = false;
  int exponent = 0;  // unbiased, of bit 63
  uint64_t significand = 0;
};

// The parameters of a binary format that results can be rounded into.
struct FloatFormat {
  int precision;  // significand bits, integer bit included
  int bias;       // exponents run from 1 - bias to bias
};

inline constexpr FloatFormat extendedFormat{64, 16383};
inline constexpr FloatFormat doubleFormat{53, 1023};
inline constexpr FloatFormat singleFormat{24, 127};

// A result in some format: biased exponent 0 for zeros and denormals, the
// all-ones exponent for infinity; the significand keeps its integer bit.
struct Rounded {
  bool sign = false;
  int biasedExponent = 0;
  uint64_t significand = 0;
};

inline constexpr uint16_t signBit = 0x8000;
inline constexpr uint16_t maxBiased = 0x7FFF;
inline constexpr uint64_t integerBit = uint64_t{1} << 63;
inline constexpr uint64_t quietBit = uint64_t{1} << 62;

Unpacked unpack(Ext80 a);
bool isNaN(const Unpacked& u);

// The x87 "real indefinite", the default result of an invalid operation.
Ext80 indefinite();
Ext80 quieted(Ext80 a);
Ext80 infinity(bool sign);
Ext80 zero(bool sign);

// The NaN result of an operation with at least one NaN operand; raises the
// invalid fault for a signalling NaN.
Ext80 propagateNaN(Ext80 a, Ext80 b, unsigned& flags);

// Rounds sign * sig * 2^(exponent - 127) into the format. sig must have bit
// 127 set; any bits already lost must be folded into bit 0.
Rounded roundToFormat(bool sign, int exponent, Wide sig, FloatFormat format, Rounding r, unsigned& flags);

Ext80 packExtended(const Rounded& v);
// Normalises an exact or jammed wide significand, then rounds to extended.
Ext80 roundExtended(bool sign, int exponent, Wide sig, Rounding r, unsigned& flags);

// Drops the low `shift` bits of sig (shift >= 1, any size), rounding in
// direction r; returns the kept bits, possibly incremented.
Wide shiftRound(bool sign, Wide sig, int shift, Rounding r, bool& inexact);

// Whether rounding away the given remainder bits moves the kept value up.
bool roundsUp(bool sign, bool lastKept, bool half, bool sticky, Rounding r);

Ext80 add(Ext80 a, Ext80 b, Rounding r, unsigned& flags);
Ext80 subtract(Ext80 a, Ext80 b, Rounding r, unsigned& flags);
Ext80 multiply(Ext80 a, Ext80 b, Rounding r, unsigned& flags);
Ext80 divide(Ext80 a, Ext80 b, Rounding r, unsigned& flags);
Ordering compare(Ext80 a, Ext80 b, unsigned& flags);
Ext80 roundToIntegral(Ext80 a, Rounding r, unsigned& flags);
int64_t toInteger(Ext80 a, Rounding r, int bits, unsigned& flags);
Ext80 fromInteger(int64_t v);
Ext80 fromBinary32(uint32_t bits, unsigned& flags);
Ext80 fromBinary64(uint64_t bits, unsigned& flags);
uint32_t toBinary32(Ext80 a, Rounding r, unsigned& flags);
uint64_t toBinary64(Ext80 a, Rounding r, unsigned& flags);
}  // namespace soft80
