#pragma once
#include <cstdint>
#include <string_view>

// What reading a number from a text must give: the 80-bit working value
// (significand with its integer bit, sign and biased exponent) and that value
// rounded to binary32, or an overflow.
struct ParseExpectation {
  uint64_t significand = 0;
  uint16_t signExponent = 0;
  uint32_t realBits = 0;
  bool overflow = false;
};

// Worked out with exact integers: the value of the digits times the power of
// ten (itself rounded to 64 bits first), rounded to 64 bits, then to 24.
ParseExpectation expectedParse(std::string_view text);
