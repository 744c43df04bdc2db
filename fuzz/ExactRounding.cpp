/*
 * Rounds an exact quotient by finding the exponent at which its integer part has the wanted number
 * of bits, then deciding on the exact remainder.
 */
#include "ExactRounding.h"

Rounded roundQuotient(const BigUnsigned& n, const BigUnsigned& d, int precision, int64_t lowestExponent) {
  if (n.isZero()) return {0, lowestExponent};
  // This first guess gives `precision` bits or one more: 1 / 1 starts at e = -precision, where q
  // is 2^precision, one bit too long.
  int64_t e = n.bitLength() - d.bitLength() - precision;
  BigUnsigned q;
  BigUnsigned r;
  BigUnsigned denominator;
  for (;;) {
    if (e < lowestExponent) e = lowestExponent;
    // q = floor(n / (d * 2^e)), with the remainder kept exactly.
    BigUnsigned numerator = e < 0 ? n.shiftedLeft(-e) : n;
    denominator = e > 0 ? d.shiftedLeft(e) : d;
    divide(numerator, denominator, q, r);
    if (q.bitLength() > precision) {
      ++e;
      continue;
    }
    if (q.bitLength() < precision && e > lowestExponent) {
      --e;
      continue;
    }
    break;
  }
  // Twice the remainder against the denominator compares the lost part with one half; a tie goes
  // up only when q is odd.
  int order = compare(r.shiftedLeft(1), denominator);
  bool up = order > 0 || (order == 0 && q.bit(0));
  uint64_t significand = q.low64();
  if (up) {
    // All ones would round up to one bit too many, so the same value is stored as the top bit
    // alone with the next exponent. The 64-bit case is separate because a shift by 64 is
    // undefined.
    uint64_t largest = precision == 64 ? ~0ULL : (1ULL << precision) - 1;
    if (significand == largest) {
      significand = 1ULL << (precision - 1);
      ++e;
    } else {
      ++significand;
    }
  }
  return {significand, e};
}

void asQuotient(const Rounded& value, BigUnsigned& n, BigUnsigned& d) {
  n = BigUnsigned(value.significand).shiftedLeft(value.exponent > 0 ? value.exponent : 0);
  d = BigUnsigned(1).shiftedLeft(value.exponent < 0 ? -value.exponent : 0);
}
