// Rounding to integers and the conversions between the extended format, the
// integer formats and the two shorter binary formats.
#include <bit>

#include "runtime/SoftwareArithmeticInternal.h"

namespace soft80 {
Ext80 roundToIntegral(Ext80 a, Rounding r, unsigned& flags) {
  Unpacked u = unpack(a);
  if (isNaN(u)) {
    if (u.kind == Kind::signallingNaN) flags |= invalidFault;
    return quieted(a);
  }
  if (u.kind != Kind::finite) return a;
  if (u.denormal) flags |= denormalFault;
  // From exponent 63 on, the lowest significand bit weighs at least 1, so the value is whole
  // already.
  if (u.exponent >= 63) return a;
  bool inexact = false;
  // 2.5 has exponent 1, so 62 bits go: 2 is kept with the half bit set, and nearest leaves the
  // even 2.
  Wide n = shiftRound(u.sign, u.significand, 63 - u.exponent, r, inexact);
  if (inexact) flags |= inexactFault;
  // roundExtended cannot take zero, and the sign has to survive: -0.3 to nearest gives -0.
  if (n == 0) return zero(u.sign);
  return roundExtended(u.sign, 127, n, r, flags);
}

int64_t toInteger(Ext80 a, Rounding r, int bits, unsigned& flags) {
  // For 16 bits the limit is 32768 and the value returned for an invalid conversion is -32768.
  const uint64_t limit = uint64_t{1} << (bits - 1);
  const int64_t integerIndefinite = int64_t(0 - limit);
  Unpacked u = unpack(a);
  if (u.kind == Kind::zero) return 0;
  if (u.kind != Kind::finite || u.exponent >= 64) {
    flags |= invalidFault;
    return integerIndefinite;
  }
  bool inexact = false;
  Wide magnitude = u.significand;
  // At exponent 63 the significand is the integer itself, and shiftRound needs a shift of at least
  // 1.
  if (u.exponent < 63) magnitude = shiftRound(u.sign, u.significand, 63 - u.exponent, r, inexact);
  // Tested after rounding, as rounding can cross the limit, and the negative side reaches one
  // further. With 16 bits and nearest, 32767.5 becomes 32768 and is invalid, while -32768.5
  // becomes -32768 and fits. An invalid result leaves inexact unset.
  if (magnitude > limit || (!u.sign && magnitude == limit)) {
    flags |= invalidFault;
    return integerIndefinite;
  }
  if (inexact) flags |= inexactFault;
  uint64_t m = uint64_t(magnitude);
  return int64_t(u.sign ? 0 - m : m);
}

// m * 2^scale for a non-zero integer m, exactly.
static Ext80 fromScaled(bool sign, uint64_t m, int scale) {
  int shift = std::countl_zero(m);
  // The top set bit of m is bit 63 - shift, which sets the exponent: m = 1 with scale 0 gives
  // shift 63 and the bare bias, 1.0. The smallest scale used here is -1074, for binary64
  // denormals, so the result is a normal extended number.
  int biased = 63 - shift + scale + extendedFormat.bias;
  return Ext80{m << shift, uint16_t((sign ? signBit : 0) | biased)};
}

Ext80 fromInteger(int64_t v) {
  if (v == 0) return zero(false);
  // Negating as unsigned also works for the most negative value, whose magnitude 2^63 does not fit
  // int64_t.
  uint64_t m = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
  return fromScaled(v < 0, m, 0);
}

// Widens a binary32 or binary64 value, given its fields.
static Ext80 widen(bool sign, int biased, uint64_t fraction, FloatFormat f, unsigned& flags) {
  const int fractionBits = f.precision - 1;
  if (biased == 2 * f.bias + 1) {
    if (fraction == 0) return infinity(sign);
    // The top fraction bit tells a quiet NaN from a signalling one. The result is quiet either
    // way, with the fraction moved up so that this bit lands on quietBit.
    if (!(fraction >> (fractionBits - 1))) flags |= invalidFault;
    return Ext80{integerBit | quietBit | fraction << (64 - f.precision),
                 uint16_t((sign ? signBit : 0) | maxBiased)};
  }
  if (biased == 0) {
    if (fraction == 0) return zero(sign);
    flags |= denormalFault;
    // Denormals have no implied leading bit and share the lowest normal exponent: fraction 1 in
    // binary32 has scale 1 - 127 - 23 = -149.
    return fromScaled(sign, fraction, 1 - f.bias - fractionBits);
  }
  return fromScaled(sign, fraction | uint64_t{1} << fractionBits, biased - f.bias - fractionBits);
}

Ext80 fromBinary32(uint32_t bits, unsigned& flags) {
  return widen(bits >> 31, (bits >> 23) & 0xFF, bits & 0x7FFFFF, singleFormat, flags);
}

Ext80 fromBinary64(uint64_t bits, unsigned& flags) {
  return widen(bits >> 63, int(bits >> 52) & 0x7FF, bits & ((uint64_t{1} << 52) - 1), doubleFormat, flags);
}

// Narrows to binary32 or binary64, giving sign, biased exponent and fraction
// packed in the low bits of the result.
static uint64_t narrow(Ext80 a, FloatFormat f, Rounding r, unsigned& flags) {
  const int fractionBits = f.precision - 1;
  const int width = fractionBits + (f.bias == 127 ? 8 : 11) + 1;
  const uint64_t fractionMask = (uint64_t{1} << fractionBits) - 1;
  const uint64_t topExponent = uint64_t(2 * f.bias + 1);
  Unpacked u = unpack(a);
  uint64_t sign = uint64_t{u.sign} << (width - 1);
  if (isNaN(u)) {
    if (u.kind == Kind::signallingNaN) flags |= invalidFault;
    // Keeps the top payload bits. Setting the quiet bit first means the fraction cannot become 0,
    // which would read as infinity.
    uint64_t fraction = ((a.significand | quietBit) >> (64 - f.precision)) & fractionMask;
    return sign | topExponent << fractionBits | fraction;
  }
  if (u.kind == Kind::infinity) return sign | topExponent << fractionBits;
  if (u.kind == Kind::zero) return sign;
  // Storing a denormal is no denormal-operand fault on the co-processor.
  Rounded v = roundToFormat(u.sign, u.exponent, Wide{u.significand} << 64, f, r, flags);
  // The mask drops the integer bit, which the short formats imply. On overflow to infinity that is
  // the only bit set, leaving the zero fraction infinity needs.
  return sign | uint64_t(v.biasedExponent) << fractionBits | (v.significand & fractionMask);
}

uint32_t toBinary32(Ext80 a, Rounding r, unsigned& flags) {
  return uint32_t(narrow(a, singleFormat, r, flags));
}

uint64_t toBinary64(Ext80 a, Rounding r, unsigned& flags) { return narrow(a, doubleFormat, r, flags); }
}  // namespace soft80
