// Operand decoding, NaN rules and the one rounding routine every operation
// of the portable implementation ends in.
#include <bit>

#include "runtime/SoftwareArithmeticInternal.h"

namespace soft80 {
Unpacked unpack(Ext80 a) {
  Unpacked u;
  u.sign = (a.signExponent & signBit) != 0;
  int biased = a.signExponent & maxBiased;
  uint64_t s = a.significand;
  if (biased == maxBiased) {
    // The shift drops the integer bit, so only the 63 bits below it decide between infinity and
    // NaN.
    if ((s << 1) == 0)
      u.kind = Kind::infinity;
    else
      u.kind = (s & quietBit) ? Kind::quietNaN : Kind::signallingNaN;
    u.significand = s;
    return u;
  }
  if (s == 0) {
    u.kind = Kind::zero;
    return u;
  }
  u.kind = Kind::finite;
  if (biased == 0) {
    int shift = std::countl_zero(s);
    u.denormal = true;
    u.significand = s << shift;
    // Each place shifted up lowers the exponent by one: significand 1 shifts by 63 and gets 1 -
    // 16383 - 63 = -16445.
    u.exponent = 1 - extendedFormat.bias - shift;
  } else {
    u.significand = s;
    u.exponent = biased - extendedFormat.bias;
  }
  return u;
}

bool isNaN(const Unpacked& u) { return u.kind == Kind::quietNaN || u.kind == Kind::signallingNaN; }

Ext80 indefinite() { return Ext80{integerBit | quietBit, signBit | maxBiased}; }
Ext80 quieted(Ext80 a) { return Ext80{a.significand | quietBit, a.signExponent}; }
Ext80 infinity(bool sign) { return Ext80{integerBit, uint16_t((sign ? signBit : 0) | maxBiased)}; }
Ext80 zero(bool sign) { return Ext80{0, uint16_t(sign ? signBit : 0)}; }

Ext80 propagateNaN(Ext80 a, Ext80 b, unsigned& flags) {
  Kind ka = unpack(a).kind, kb = unpack(b).kind;
  bool aNaN = ka == Kind::quietNaN || ka == Kind::signallingNaN;
  bool bNaN = kb == Kind::quietNaN || kb == Kind::signallingNaN;
  if (ka == Kind::signallingNaN || kb == Kind::signallingNaN) flags |= invalidFault;
  // Relies on the caller having found a NaN: if b is not one, a is taken to be.
  if (!bNaN) return quieted(a);
  if (!aNaN) return quieted(b);
  // A quiet NaN beats a signalling one; otherwise the larger significand
  // wins, and on equal significands the positive one.
  if (ka != kb) return ka == Kind::quietNaN ? a : b;
  Ext80 qa = quieted(a), qb = quieted(b);
  if (qa.significand != qb.significand) return qa.significand > qb.significand ? qa : qb;
  // Both exponents are all ones here, so the values differ at most in the sign bit and the smaller
  // is the positive one.
  return qa.signExponent < qb.signExponent ? qa : qb;
}

// Works on magnitudes, so rounding down moves only negative values up and rounding up only
// positive ones. In nearest, a bare half is a tie and goes to the even neighbour: 2.5 to 2, 3.5 to
// 4.
bool roundsUp(bool sign, bool lastKept, bool half, bool sticky, Rounding r) {
  switch (r) {
    case Rounding::nearest:
      return half && (sticky || lastKept);
    case Rounding::down:
      return sign && (half || sticky);
    case Rounding::up:
      return !sign && (half || sticky);
    case Rounding::towardZero:
      return false;
  }
  return false;
}

Wide shiftRound(bool sign, Wide sig, int shift, Rounding r, bool& inexact) {
  Wide kept = 0;
  bool half = false, sticky = false;
  // Shifting a 128-bit value by 128 or more is undefined, so those sizes are handled apart. With
  // sig 11 and shift 2, kept is 2 with half and sticky set (2.75), and nearest gives 3.
  if (shift < 128) {
    kept = sig >> shift;
    half = ((sig >> (shift - 1)) & 1) != 0;
    sticky = (sig & ((Wide{1} << (shift - 1)) - 1)) != 0;
  } else if (shift == 128) {
    half = (sig >> 127) != 0;
    sticky = (sig << 1) != 0;
  } else {
    sticky = sig != 0;
  }
  inexact = half || sticky;
  return kept + (roundsUp(sign, (kept & 1) != 0, half, sticky, r) ? 1 : 0);
}

static Rounded overflowed(bool sign, FloatFormat f, Rounding r, unsigned& flags) {
  flags |= overflowFault | inexactFault;
  bool toInfinity = r == Rounding::nearest || (r == Rounding::up && !sign) || (r == Rounding::down && sign);
  // Directions that point away from infinity stop at the largest finite number instead, with all
  // significand bits set.
  if (toInfinity) return Rounded{sign, 2 * f.bias + 1, uint64_t{1} << (f.precision - 1)};
  uint64_t all = f.precision == 64 ? ~uint64_t{0} : (uint64_t{1} << f.precision) - 1;
  return Rounded{sign, 2 * f.bias, all};
}

Rounded roundToFormat(bool sign, int exponent, Wide sig, FloatFormat f, Rounding r, unsigned& flags) {
  const int minExponent = 1 - f.bias;
  const int p = f.precision;
  bool inexact = false;
  if (exponent >= minExponent) {
    Wide kept = shiftRound(sign, sig, 128 - p, r, inexact);
    // A carry out of an all-ones significand leaves 2^p, so halving it loses nothing: in binary32,
    // 0xFFFFFF + 1 becomes 0x800000 one exponent higher. The overflow test follows because this
    // step can push the exponent past the bias.
    if (kept >> p) {
      kept >>= 1;
      ++exponent;
    }
    if (inexact) flags |= inexactFault;
    if (exponent > f.bias) return overflowed(sign, f, r, flags);
    return Rounded{sign, exponent + f.bias, uint64_t(kept)};
  }
  // Gradual underflow: keep fewer bits, at the smallest exponent.
  int loss = minExponent - exponent;
  // Capping the loss does not alter the result: by then the shift is beyond 128 for all three
  // formats, and shiftRound sees only a sticky bit.
  int shift = 128 - p + (loss > 130 ? 130 : loss);
  Wide kept = shiftRound(sign, sig, shift, r, inexact);
  if (inexact) {
    // The co-processor judges tininess after rounding, as if the exponent
    // were unbounded: a value that rounds up to the smallest normal number
    // is not tiny, though its exact value lay below it.
    bool tiny = true;
    // Only a value one exponent below the range can round up to the smallest normal number.
    // Rounding again at full precision shows whether it does, by a carry into bit p.
    if (loss == 1) {
      bool ignored = false;
      tiny = (shiftRound(sign, sig, 128 - p, r, ignored) >> p) == 0;
    }
    flags |= inexactFault;
    if (tiny) flags |= underflowFault;
  }
  // Rounding may have filled the integer bit, which makes the result the smallest normal number,
  // with biased exponent 1.
  int biased = (kept >> (p - 1)) ? 1 : 0;
  return Rounded{sign, biased, uint64_t(kept)};
}

Ext80 packExtended(const Rounded& v) {
  return Ext80{v.significand, uint16_t((v.sign ? signBit : 0) | v.biasedExponent)};
}

Ext80 roundExtended(bool sign, int exponent, Wide sig, Rounding r, unsigned& flags) {
  // sig must not be 0, as hi would then be 128, too far to shift. Callers return their zeros
  // beforehand. The exponent falls by hi, so the value is unchanged.
  int hi = sig >> 64 ? std::countl_zero(uint64_t(sig >> 64)) : 64 + std::countl_zero(uint64_t(sig));
  sig <<= hi;
  return packExtended(roundToFormat(sign, exponent - hi, sig, extendedFormat, r, flags));
}
}  // namespace soft80
