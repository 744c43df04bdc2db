#pragma once
#include <boost/multiprecision/cpp_int.hpp>
#include <cmath>
#include <cstdint>

#include "study/Count.h"

// Whole numbers of any size, for the products and sums of counts that pass
// 128 bits. Without expression templates each operation is worked out where
// it stands, so no value keeps a reference to a temporary.
using Whole =
    boost::multiprecision::number<boost::multiprecision::cpp_int_backend<>, boost::multiprecision::et_off>;

// A count as such a whole number.
inline Whole wideOf(Count value) {
  const Whole high = static_cast<uint64_t>(value >> 64);
  return (high << 64) + static_cast<uint64_t>(value);
}

// numerator · 2^shift / denominator, whole, and what is left (shift of
// either sign: a negative one scales the denominator up instead).
inline void scaledDivide(const Whole& numerator, const Whole& denominator, int shift, Whole& quotient,
                         Whole& remainder) {
  if (shift >= 0)
    divide_qr(Whole(numerator << shift), denominator, quotient, remainder);
  else
    divide_qr(numerator, Whole(denominator << -shift), quotient, remainder);
}

// numerator / denominator (above 0) rounded once to the nearest double, ties
// to even, for quotients in the doubles' normal range. The quotient is cut
// to 55 or 56 bits, its last bit set if anything was cut off: rounding that
// to 53 bits, as the conversion to double does, rounds the exact quotient.
inline double nearestDouble(Whole numerator, const Whole& denominator) {
  if (numerator == 0) return 0;
  const bool negative = numerator < 0;
  if (negative) numerator = -numerator;
  const auto shift = static_cast<int>(55 + msb(denominator)) - static_cast<int>(msb(numerator));
  Whole quotient;
  Whole remainder;
  scaledDivide(numerator, denominator, shift, quotient, remainder);
  if (remainder != 0) quotient |= 1;
  const double value = std::ldexp(static_cast<double>(quotient.convert_to<uint64_t>()), -shift);
  return negative ? -value : value;
}
