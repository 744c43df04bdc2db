// Makes the cycle's table (study/CycleTable.h) as a C++ source file: every
// throw of both alignments counted once, a checkpoint's stretch at a time,
// each stretch from its first state found by jump-ahead from state 0.
// Run by the build; it is no part of the program.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "study/CycleTable.h"
#include "study/Dice.h"
#include "study/ThrowCounts.h"

namespace {
using Prefix = std::array<uint64_t, 13>;

// The counts before each checkpoint of one alignment, and after the last.
std::vector<Prefix> prefixes(int alignment) {
  std::vector<Prefix> before(cycleCheckpoints + 1);
  Prefix counts{};
  for (uint32_t i = 0; i < cycleCheckpoints; ++i) {
    before[i] = counts;
    const uint64_t position = 2 * uint64_t{i} * cycleCheckpointThrows + static_cast<uint64_t>(alignment);
    countThrows(widestLanes(64), seedSteps(position)(0), cycleCheckpointThrows, counts.data());
  }
  before[cycleCheckpoints] = counts;
  return before;
}

// The table, or an empty pointer with the reason on standard error.
std::unique_ptr<CycleTable> makeTable() {
  auto table = std::make_unique<CycleTable>();
  for (int a = 0; a < 2; ++a) {
    const std::vector<Prefix> before = prefixes(a);
    uint64_t throws = 0;
    for (int k = 0; k <= 10; ++k) {
      table->periodCounts[a][k] = static_cast<uint32_t>(before[cycleCheckpoints][2 + k]);
      throws += before[cycleCheckpoints][2 + k];
    }
    if (throws != throwPeriod) {
      std::fprintf(stderr, "alignment %d: a period counted %llu throws\n", a,
                   static_cast<unsigned long long>(throws));
      return nullptr;
    }
    for (uint32_t i = 0; i <= cycleCheckpoints; ++i)
      for (int k = 0; k < 10; ++k) {
        const int64_t deviation =
            static_cast<int64_t>(before[i][2 + k]) -
            expectedPrefix(uint64_t{i} * cycleCheckpointThrows, table->periodCounts[a][k]);
        if (deviation < std::numeric_limits<int16_t>::min() ||
            deviation > std::numeric_limits<int16_t>::max()) {
          std::fprintf(stderr,
                       "alignment %d, checkpoint %u, sum %d: a deviation of %lld needs more than 16 bits\n",
                       a, i, k + 2, static_cast<long long>(deviation));
          return nullptr;
        }
        table->deviations[a][i][k] = static_cast<int16_t>(deviation);
      }
  }
  return table;
}

bool write(const CycleTable& table, const char* path) {
  FILE* file = std::fopen(path, "w");
  if (file == nullptr) return false;
  std::fputs("// Made by MakeCycleTable at build time.\n#include \"study/CycleTable.h\"\n\n", file);
  std::fputs("const CycleTable cycleTable = {\n    {", file);
  for (const auto& counts : table.periodCounts) {
    std::fputs("{", file);
    for (const uint32_t count : counts) std::fprintf(file, "%uU,", count);
    std::fputs("},", file);
  }
  std::fputs("},\n    {", file);
  for (const auto& alignment : table.deviations) {
    std::fputs("{\n", file);
    for (const auto& checkpoint : alignment) {
      std::fputs("{", file);
      for (const int16_t deviation : checkpoint) std::fprintf(file, "%d,", deviation);
      std::fputs("},\n", file);
    }
    std::fputs("},", file);
  }
  std::fputs("}};\n", file);
  return std::fclose(file) == 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  const std::unique_ptr<CycleTable> table = makeTable();
  if (!table) return 1;
  if (!write(*table, argv[1])) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
