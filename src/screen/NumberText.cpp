/*
 * Turns a Working value into decimal text of about 16 significant digits. A small enough whole
 * number is read straight from its bits; any other is scaled to lie between 10^15 and 10^16 and
 * rounded to an integer. The value is then those digits times 10^d, and d decides between plain
 * and exponent form.
 */
#include "screen/NumberText.h"

#include <bit>
#include <cmath>

#include "runtime/PowersOfTen.h"
#include "runtime/RunTimeError.h"

namespace {
Ext80 scaleByTen(Ext80 value, int power) {
  unsigned flags = 0;
  while (power != 0) {
    // The format ends near 10^4932, yet the smallest values need a larger factor, so the scaling
    // goes in steps: 4965 is done as 4000 and then 965.
    int step = power > 4000 ? 4000 : (power < -4000 ? -4000 : power);
    Ext80 factor = powerOfTen(step < 0 ? -step : step);
    value = step > 0 ? currentArithmetic->multiply(value, factor, Rounding::nearest, flags)
                     : currentArithmetic->divide(value, factor, Rounding::nearest, flags);
    power -= step;
  }
  return value;
}

int digitsOf(uint64_t value, char* out) {
  char reversed[24];
  int n = 0;
  // The loop runs at least once, so zero gives one digit. The longest value has 20 digits, and no
  // terminator is written.
  do {
    reversed[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
  return n;
}
}  // namespace

NumberText formatNumber(const Working& value) {
  NumberText text;
  Ext80 bits = value.bits();
  int exponentField = bits.signExponent & 0x7FFF;
  if (exponentField == 0x7FFF) raiseError(6);
  // The sign is not looked at, so negative zero prints as plain zero.
  if (bits.significand == 0) {
    text.append(' ');
    text.append('0');
    text.append(' ');
    return text;
  }
  bool negative = (bits.signExponent & 0x8000) != 0;
  text.append(negative ? '-' : ' ');
  Ext80 magnitude{bits.significand, static_cast<uint16_t>(exponentField)};

  int highBit = 63 - std::countl_zero(bits.significand);
  // The power of two of the highest set bit: for 1.0 it is 63 + 16383 - 16446 = 0. An exponent
  // field of 0 has the scale of field 1.
  int e = highBit + (exponentField == 0 ? 1 : exponentField) - 16446;
  // Estimates the decimal exponent through log10(2); it can be one off, which the comparisons
  // below correct.
  int k = static_cast<int>(std::lround(e * 0.30102999566398119521));

  unsigned flags = 0;
  char digits[24];
  int n = 0;
  int d = 0;
  // A whole number shows in the bits: none set below the binary point.
  bool whole = e >= 63 || (e >= 0 && (bits.significand << (e + 1)) == 0);
  // k up to 15 keeps e at 51 or less, so the number has at most 16 digits and is exact.
  if (k >= 0 && k <= 15 && whole) {
    n = digitsOf(bits.significand >> (63 - e), digits);
  } else {
    d = k - 15;
    Ext80 y = scaleByTen(magnitude, 15 - k);
    if (currentArithmetic->compare(y, powerOfTen(16), flags) == Ordering::greater) {
      y = currentArithmetic->divide(y, powerOfTen(1), Rounding::nearest, flags);
      ++d;
    } else if (currentArithmetic->compare(y, powerOfTen(15), flags) == Ordering::less) {
      // For 0.5, k is 0 and y is 5 * 10^14, so y becomes 5 * 10^15 and d goes from -15 to -16,
      // printing .5 with no leading zero.
      y = currentArithmetic->multiply(y, powerOfTen(1), Rounding::nearest, flags);
      --d;
    }
    // Rounding can reach 10^16, which has 17 digits, so the layout below uses n.
    int64_t integer = currentArithmetic->toInteger(y, Rounding::nearest, 64, flags);
    n = digitsOf(static_cast<uint64_t>(integer), digits);
  }

  bool point = false;
  if (d == 0) {
    for (int i = 0; i < n; ++i) text.append(digits[i]);
  } else if (d < 0 && -d <= 16) {
    point = true;
    if (n > -d) {
      for (int i = 0; i < n + d; ++i) text.append(digits[i]);
      text.append('.');
      for (int i = n + d; i < n; ++i) text.append(digits[i]);
    } else {
      text.append('.');
      for (int i = 0; i < -d - n; ++i) text.append('0');
      for (int i = 0; i < n; ++i) text.append(digits[i]);
    }
  } else {
    point = true;
    text.append(digits[0]);
    text.append('.');
    for (int i = 1; i < n; ++i) text.append(digits[i]);
  }
  if (point) {
    // Zeros at the end of the digits after the point go, and a bare point.
    while (text.characters[text.size - 1] == '0') --text.size;
    if (text.characters[text.size - 1] == '.') --text.size;
  }
  if (!(d == 0 || (d < 0 && -d <= 16))) {
    // The exponent of the first digit: 10^20 has 16 digits and d = 5, so x is 20 and the text is
    // 1E+020.
    int x = n - 1 + d;
    text.append('E');
    text.append(x < 0 ? '-' : '+');
    int magnitudeOfX = x < 0 ? -x : x;
    char exponentDigits[8];
    int count = digitsOf(static_cast<uint64_t>(magnitudeOfX), exponentDigits);
    for (int i = count; i < 3; ++i) text.append('0');
    for (int i = 0; i < count; ++i) text.append(exponentDigits[i]);
  }
  text.append(' ');
  return text;
}
