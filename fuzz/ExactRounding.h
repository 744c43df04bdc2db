#pragma once
#include <cstdint>

#include "BigUnsigned.h"

// A binary floating value significand * 2^exponent, the significand below
// 2^precision (at most 64 bits).
struct Rounded {
  uint64_t significand = 0;
  int64_t exponent = 0;
};

// n / d rounded to nearest-even with `precision` bits; the exponent never goes
// below `lowestExponent` (the last place of the smallest subnormal).
Rounded roundQuotient(const BigUnsigned& n, const BigUnsigned& d, int precision, int64_t lowestExponent);

// The exact value of a Rounded as n / d, d a power of two.
void asQuotient(const Rounded& value, BigUnsigned& n, BigUnsigned& d);
