/*
 * Takes one binary32 pattern through formatNumber and parseNumber, rounds the result back with
 * currentArithmetic and compares the bits. An overflow on the way back fails the check whatever
 * the bits are.
 */
#include "RoundTrip.h"

#include <cstdio>

#include "FuzzText.h"
#include "input/ParseNumber.h"
#include "runtime/Working.h"
#include "screen/NumberText.h"

// An exponent field of all ones marks the infinities and NaNs.
bool isFinitePattern(uint32_t bits) { return (bits & 0x7F800000U) != 0x7F800000U; }

RoundTrip roundTrip(uint32_t bits) {
  RoundTrip result;
  NumberText text = formatNumber(fromRealBits(bits));
  result.text.assign(text.view());
  unsigned flags = 0;
  result.readBack = currentArithmetic->toBinary32(parseNumber(text.view()).bits(), Rounding::nearest, flags);
  result.overflow = (flags & overflowFault) != 0;
  uint32_t expected = bits == 0x80000000U ? 0 : bits;
  result.same = result.readBack == expected && !result.overflow;
  return result;
}

std::string describe(uint32_t bits, const RoundTrip& result) {
  char line[160];
  // snprintf cuts the message to fit the buffer.
  std::snprintf(line, sizeof line, "%08X prints as \"%s\" which reads back as %08X%s", bits,
                escaped(result.text).c_str(), result.readBack, result.overflow ? " (overflow)" : "");
  return line;
}
