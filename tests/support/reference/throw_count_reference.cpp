// The counting oracle (support/ThrowCountOracle.h) as a program, for tests
// that are no C++ (the web page's): the counts of sums 2 to 12 of THROWS
// throws from the generator's state SEED (hex), and the state after them.
// Usage: throw_count_reference SEED THROWS
// Prints {"counts": [c2, ..., c12], "endSeed": "XXXXXXXX"}.
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "support/ThrowCountOracle.h"

namespace {
template <typename T>
bool parseWhole(const char* text, int base, T& value) {
  const char* end = text + std::strlen(text);
  const auto [stop, fault] = std::from_chars(text, end, value, base);
  return *text != '\0' && fault == std::errc{} && stop == end;
}
}  // namespace

int main(int argc, char** argv) {
  uint32_t seed = 0;
  uint64_t throws = 0;
  if (argc != 3 || !parseWhole(argv[1], 16, seed) || !parseWhole(argv[2], 10, throws)) {
    std::fprintf(stderr, "usage: throw_count_reference SEED THROWS (SEED in hex, at most FFFFFFFF)\n");
    return 2;
  }
  SumCounts counts{};
  const uint32_t end = countThrowsOneByOne(seed, throws, counts);
  std::printf("{\"counts\": [");
  for (int sum = 2; sum <= 12; ++sum) std::printf("%s%" PRIu64, sum == 2 ? "" : ", ", counts[sum]);
  std::printf("], \"endSeed\": \"%08" PRIX32 "\"}\n", end);
  return 0;
}
