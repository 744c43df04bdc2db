#pragma once
#include <cstdint>
#include <string>

// A finite binary32 pattern printed by formatNumber and read back by
// parseNumber; it must come back the same, except -0 which prints as 0.
struct RoundTrip {
  std::string text;
  uint32_t readBack = 0;
  bool overflow = false;
  bool same = false;
};

[[nodiscard]] bool isFinitePattern(uint32_t bits);
RoundTrip roundTrip(uint32_t bits);
// One line naming the pattern, its text and what came back.
std::string describe(uint32_t bits, const RoundTrip& result);
