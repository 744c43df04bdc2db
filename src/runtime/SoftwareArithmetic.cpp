// The four basic operations and the comparison of the portable extended
// arithmetic, following the co-processor's handling of special operands.
#include <utility>

#include "runtime/SoftwareArithmeticInternal.h"

namespace soft80 {
static Ext80 addSigned(Ext80 a, Ext80 b, bool negateB, Rounding r, unsigned& flags) {
  Unpacked x = unpack(a), y = unpack(b);
  if (isNaN(x) || isNaN(y)) return propagateNaN(a, b, flags);
  // The flip waits until NaNs are dealt with, and propagateNaN gets b untouched, so a NaN operand
  // keeps its own sign under subtraction.
  y.sign = y.sign != negateB;
  if (x.kind == Kind::infinity || y.kind == Kind::infinity) {
    if (x.kind == Kind::infinity && y.kind == Kind::infinity && x.sign != y.sign) {
      flags |= invalidFault;
      return indefinite();
    }
    if (x.denormal || y.denormal) flags |= denormalFault;
    return infinity(x.kind == Kind::infinity ? x.sign : y.sign);
  }
  if (x.denormal || y.denormal) flags |= denormalFault;
  // Zeros of unlike sign give +0, or -0 when rounding down.
  if (x.kind == Kind::zero && y.kind == Kind::zero)
    return zero(x.sign == y.sign ? x.sign : r == Rounding::down);
  // With one zero operand the other goes back as encoded, unrounded, so a denormal stays a
  // denormal.
  if (y.kind == Kind::zero) return a;
  if (x.kind == Kind::zero) return Ext80{b.significand, uint16_t(b.signExponent ^ (negateB ? signBit : 0))};

  // The larger magnitude goes first, so distance is not negative and big - small cannot wrap.
  if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) std::swap(x, y);
  int distance = x.exponent - y.exponent;
  // Bit 126 holds the larger operand's integer bit, leaving room for a carry
  // and 63 guard bits; bits shifted further out are kept as a sticky bit.
  Wide big = Wide{x.significand} << 63;
  Wide small = Wide{y.significand} << 63;
  // The highest bit of small is 126, so from 127 places on only the sticky bit is left. Bits are
  // lost from distance 64 on, where big - small drops at most one leading place, so the sticky bit
  // stays well below the 64 bits that are kept.
  if (distance >= 127)
    small = 1;
  else if (distance > 0)
    small = (small >> distance) | Wide{(small & ((Wide{1} << distance) - 1)) != 0};
  Wide sum = x.sign == y.sign ? big + small : big - small;
  if (sum == 0) return zero(r == Rounding::down);
  // The exponent passed is that of bit 127, one above the larger operand's integer bit: 1 + 1
  // gives 2^127 with exponent 0 + 1, which is 2.
  return roundExtended(x.sign, x.exponent + 1, sum, r, flags);
}

Ext80 add(Ext80 a, Ext80 b, Rounding r, unsigned& flags) { return addSigned(a, b, false, r, flags); }

Ext80 subtract(Ext80 a, Ext80 b, Rounding r, unsigned& flags) { return addSigned(a, b, true, r, flags); }

Ext80 multiply(Ext80 a, Ext80 b, Rounding r, unsigned& flags) {
  Unpacked x = unpack(a), y = unpack(b);
  if (isNaN(x) || isNaN(y)) return propagateNaN(a, b, flags);
  bool sign = x.sign != y.sign;
  bool xInf = x.kind == Kind::infinity, yInf = y.kind == Kind::infinity;
  bool xZero = x.kind == Kind::zero, yZero = y.kind == Kind::zero;
  if ((xInf && yZero) || (xZero && yInf)) {
    flags |= invalidFault;
    return indefinite();
  }
  // Raised ahead of the shortcuts below, so a denormal times zero or infinity reports it too.
  if (x.denormal || y.denormal) flags |= denormalFault;
  if (xInf || yInf) return infinity(sign);
  if (xZero || yZero) return zero(sign);
  Wide product = Wide{x.significand} * y.significand;
  // The product is exact and lies from 2^126 up to below 2^128, hence the + 1 for bit 127. For 1.5
  // * 1.5 it is 9 * 2^124, with bit 127 set and exponent 1: 1.125 * 2 = 2.25.
  return roundExtended(sign, x.exponent + y.exponent + 1, product, r, flags);
}

Ext80 divide(Ext80 a, Ext80 b, Rounding r, unsigned& flags) {
  Unpacked x = unpack(a), y = unpack(b);
  if (isNaN(x) || isNaN(y)) return propagateNaN(a, b, flags);
  bool sign = x.sign != y.sign;
  bool xInf = x.kind == Kind::infinity, yInf = y.kind == Kind::infinity;
  bool xZero = x.kind == Kind::zero, yZero = y.kind == Kind::zero;
  if ((xInf && yInf) || (xZero && yZero)) {
    flags |= invalidFault;
    return indefinite();
  }
  // A zero divisor is reported alone, even beside a denormal dividend.
  if (yZero && !xInf) {
    flags |= divideByZeroFault;
    return infinity(sign);
  }
  if (x.denormal || y.denormal) flags |= denormalFault;
  // Infinity over zero also ends here, with no divide-by-zero fault.
  if (xInf) return infinity(sign);
  if (xZero || yInf) return zero(sign);
  // Two 64-bit long divisions give a 128-bit quotient with its top bit set;
  // the last remainder becomes the sticky bit.
  bool below = x.significand < y.significand;
  // The extra place when x's significand is the smaller keeps high between 2^63 and 2^64, so it
  // fills 64 bits exactly. For 1 / 3 the significands are 2^63 and 3 * 2^62, high is 2^65 / 3, and
  // the exponent is 0 - 1 - 1 = -2.
  Wide numerator = Wide{x.significand} << (below ? 64 : 63);
  Wide high = numerator / y.significand;
  Wide rest = numerator % y.significand;
  Wide low = (rest << 64) / y.significand;
  bool sticky = (rest << 64) % y.significand != 0;
  Wide quotient = (high << 64) | low | Wide{sticky};
  int exponent = x.exponent - y.exponent - (below ? 1 : 0);
  return roundExtended(sign, exponent, quotient, r, flags);
}

Ordering compare(Ext80 a, Ext80 b, unsigned& flags) {
  Unpacked x = unpack(a), y = unpack(b);
  if (isNaN(x) || isNaN(y)) {
    flags |= invalidFault;
    return Ordering::unordered;
  }
  if (x.denormal || y.denormal) flags |= denormalFault;
  // Must come before the sign test, which would put -0 below +0.
  if (x.kind == Kind::zero && y.kind == Kind::zero) return Ordering::equal;
  // Canonical encodings of one sign order like their magnitude bits.
  Wide keyA = Wide{unsigned(a.signExponent & maxBiased)} << 64 | a.significand;
  Wide keyB = Wide{unsigned(b.signExponent & maxBiased)} << 64 | b.significand;
  if (x.sign != y.sign) return x.sign ? Ordering::less : Ordering::greater;
  if (keyA == keyB) return Ordering::equal;
  // Among negatives the larger magnitude is the lesser value: for -2 and -1, keyA < keyB is false,
  // which differs from the sign, so the answer is less.
  return (keyA < keyB) != x.sign ? Ordering::less : Ordering::greater;
}
}  // namespace soft80

// Entries are matched by position, so the order here is what ties each operation to its slot.
const ExtendedArithmetic softwareArithmetic{
    soft80::add,          soft80::subtract,        soft80::multiply,   soft80::divide,
    soft80::compare,      soft80::roundToIntegral, soft80::toInteger,  soft80::fromInteger,
    soft80::fromBinary32, soft80::fromBinary64,    soft80::toBinary32, soft80::toBinary64,
};
