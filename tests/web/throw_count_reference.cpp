// The counts the page's counter modules are checked against: each throw
// made as the study's statements make it, one die after the other in the
// working arithmetic, no lanes and no jump-ahead.
//
// Reads lines "SEED SKIP THROWS..." (decimal) and, for each, passes over
// SKIP throws from SEED, then counts each THROWS of throws in turn, writing
// for each the line "START END C2 ... C12": the seed its throws start from,
// the seed after them and the count of each sum.
#include <array>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "runtime/Numeric.h"
#include "runtime/RuntimeState.h"

namespace {
// One throw, as the study's throw statements: two dice of 1 + floor(6r),
// their sum, and the sum's count.
void throwOnce(std::array<uint64_t, 13>& counts) {
  const Working firstDie = Working(1) + floorOf(nextRandom() * Working(6));
  const Working secondDie = Working(1) + floorOf(nextRandom() * Working(6));
  ++counts[static_cast<size_t>(roundToInt16(secondDie + firstDie))];
}
}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream fields(line);
    uint64_t seed = 0;
    uint64_t skip = 0;
    uint64_t throws = 0;
    if (!(fields >> seed >> skip >> throws) || seed > 0xFFFFFFFFU) {
      std::cerr << "throw_count_reference: give SEED SKIP THROWS..., not '" << line << "'\n";
      return 2;
    }
    randomSeed = static_cast<uint32_t>(seed);
    std::array<uint64_t, 13> counts{};
    for (uint64_t i = 0; i < skip; ++i) throwOnce(counts);
    do {
      counts = {};
      const uint32_t start = randomSeed;
      for (uint64_t i = 0; i < throws; ++i) throwOnce(counts);
      std::cout << start << ' ' << randomSeed;
      for (size_t k = 2; k <= 12; ++k) std::cout << ' ' << counts[k];
      std::cout << '\n';
    } while (fields >> throws);
    std::cout << std::flush;
  }
  return 0;
}
