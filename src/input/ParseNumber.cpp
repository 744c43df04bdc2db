/*
 * Reads a number from the front of a text and ignores whatever follows it. Text starting with &
 * goes to a 16-bit reader for hexadecimal, octal and binary. Other text is gathered as an integer
 * mantissa and a power of ten, so at most one multiply or divide makes the result. Malformed or
 * out-of-range input yields 0 and raises no error here.
 */
#include "input/ParseNumber.h"

#include <cstdint>

#include "runtime/PowersOfTen.h"

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The result is a signed 16-bit value: &HFFFF reads as 65535 and gives -1. Without a base letter
// the digits are octal.
Working radixForm(std::string_view text, size_t at) {
  unsigned base = 8;
  if (at < text.size()) {
    char letter = static_cast<char>(text[at] | 0x20);
    if (letter == 'h')
      base = 16;
    else if (letter == 'b')
      base = 2;
    else if (letter == 'o' || letter == 'q')
      base = 8;
    if (letter == 'h' || letter == 'b' || letter == 'o' || letter == 'q') ++at;
  }
  uint32_t value = 0;
  int digits = 0;
  for (; at < text.size(); ++at) {
    char c = text[at];
    unsigned digit = 0;
    if (isDigit(c))
      digit = static_cast<unsigned>(c - '0');
    else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
      digit = static_cast<unsigned>((c | 0x20) - 'a' + 10);
    else
      break;
    // A digit too large for the base ends the number, so &O18 reads as 1.
    if (digit >= base) break;
    value = value * base + digit;
    // Testing after each digit also keeps value far from overflowing 32 bits.
    if (value > 65535) return Working(0);
    ++digits;
  }
  if (digits == 0) return Working(0);
  int signedValue = value >= 32768 ? static_cast<int>(value) - 65536 : static_cast<int>(value);
  return Working(signedValue);
}
}  // namespace

Working parseNumber(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;
  if (at < text.size() && text[at] == '&') return radixForm(text, at + 1);

  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  int64_t mantissa = 0;
  int digits = 0;
  int fractionDigits = 0;
  // Digits past the 18th are counted but not added, so mantissa stays within int64_t; the count
  // then makes the result 0. Leading zeros count too.
  for (; at < text.size() && isDigit(text[at]); ++at, ++digits)
    if (digits < 18) mantissa = mantissa * 10 + (text[at] - '0');
  if (at < text.size() && text[at] == '.') {
    for (++at; at < text.size() && isDigit(text[at]); ++at, ++digits, ++fractionDigits)
      if (digits < 18) mantissa = mantissa * 10 + (text[at] - '0');
  }
  if (digits < 1 || digits > 18) return Working(0);

  int exponent = 0;
  if (at < text.size() && ((text[at] | 0x20) == 'e' || (text[at] | 0x20) == 'd')) {
    ++at;
    bool exponentNegative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) exponentNegative = text[at++] == '-';
    int exponentDigits = 0;
    for (; at < text.size() && isDigit(text[at]); ++at, ++exponentDigits) {
      exponent = exponent * 10 + (text[at] - '0');
      // Leaving inside the loop keeps a long run of digits from overflowing exponent.
      if (exponent > 324) return Working(0);
    }
    if (exponentDigits == 0) return Working(0);
    if (exponentNegative) exponent = -exponent;
  }
  // For 1.25E3 the mantissa is 125, with two fraction digits and exponent 3, so effective is 1 and
  // the result is 125 * 10.
  int effective = exponent - fractionDigits;
  if (effective < -306 || effective > 306) return Working(0);

  unsigned flags = 0;
  Ext80 value = currentArithmetic->fromInteger(negative ? -mantissa : mantissa);
  if (effective > 0)
    value = currentArithmetic->multiply(value, powerOfTen(effective), Rounding::nearest, flags);
  else if (effective < 0)
    value = currentArithmetic->divide(value, powerOfTen(-effective), Rounding::nearest, flags);
  return Working(value);
}
