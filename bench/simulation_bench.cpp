// Throws per second of whole studies on the headless virtual PC, beside a
// bare loop that writes the same pixels (the floor).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "frontend/HeadlessRun.h"
#include "pc/Font.h"

namespace {
void wholeStudy(benchmark::State& state) {
  const auto throws = state.range(0);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    HeadlessOptions options;
    std::string error;
    options.keys = *parseKeyScript(std::to_string(throws) + "{Enter}", error);
    options.ticks = 0;
    HeadlessRun run(options);
    benchmark::DoNotOptimize(run.run());
  }
  state.counters["throws/s"] = benchmark::Counter(
      static_cast<double>(throws) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The same pixels by hand: per throw the six counter cells and one bar from
// its top row down to row 181, in 2-bit pixels, 80 bytes a row.
void bareLoop(benchmark::State& state) {
  const auto throws = state.range(0);
  static std::array<uint8_t, 16384> memory;
  const double scale = throws < 60 ? 6 : throws < 120 ? 3 : 480.0 / static_cast<double>(throws);
  static constexpr int left[13] = {0, 0, 25, 49, 74, 98, 123, 147, 172, 196, 221, 245, 270};
  static constexpr int right[13] = {0, 0, 37, 61, 86, 110, 135, 160, 184, 209, 233, 258, 282};
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    memory.fill(0);
    std::array<uint32_t, 13> counts{};
    uint32_t seed = 0;
    for (int64_t n = 1; n <= throws; ++n) {
      char digits[12];
      int length = std::snprintf(digits, sizeof digits, " %lld ", static_cast<long long>(n));
      int row = n < 10000 ? 6 : 7;
      int column = n < 10000 ? 34 : 0;
      for (int i = 0; i < length; ++i)
        for (int y = 0; y < 8; ++y) {
          uint8_t bits = cp437Font[static_cast<uint8_t>(digits[i])][y];
          size_t at = static_cast<size_t>((row * 8 + y) * 80 + 2 * (column + i));
          memory[at] = static_cast<uint8_t>(bits >> 4) * 0x3;
          memory[at + 1] = static_cast<uint8_t>(bits & 15) * 0x3;
        }
      seed = seed * 134775813u + 1u;
      int first = 1 + static_cast<int>((seed >> 1) * 6ULL >> 31);
      seed = seed * 134775813u + 1u;
      int second = 1 + static_cast<int>((seed >> 1) * 6ULL >> 31);
      int sum = first + second;
      ++counts[static_cast<size_t>(sum)];
      int top = static_cast<int>(
          std::lround(199 - (scale * counts[static_cast<size_t>(sum)] + 10) * 1.8090908527374268));
      if (top < 0) top = 0;
      // Whole bytes in the middle, masked bytes at the two ends.
      const int l = left[sum], r = right[sum];
      const auto leftMask = static_cast<uint8_t>(0xFF >> ((l & 3) * 2));
      const auto rightMask = static_cast<uint8_t>(0xFF << ((3 - (r & 3)) * 2));
      for (int y = top; y <= 181; ++y) {
        uint8_t* line = &memory[static_cast<size_t>(y * 80)];
        line[l >> 2] = static_cast<uint8_t>((line[l >> 2] & ~leftMask) | (0xAA & leftMask));
        for (int b = (l >> 2) + 1; b < (r >> 2); ++b) line[b] = 0xAA;
        line[r >> 2] = static_cast<uint8_t>((line[r >> 2] & ~rightMask) | (0xAA & rightMask));
      }
    }
    benchmark::DoNotOptimize(memory.data());
  }
  state.counters["throws/s"] = benchmark::Counter(
      static_cast<double>(throws) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
}  // namespace

BENCHMARK(wholeStudy)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(wholeStudy)->Arg(16777215)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(bareLoop)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(bareLoop)->Arg(16777215)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
