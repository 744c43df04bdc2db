// Counting by the generator's cycle from random starts, beside the lanes'
// count of 10^6 throws: the mean time of a count (the benchmark's time) and
// the slowest start's (worst_us).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "study/CycleCounts.h"
#include "study/CycleTable.h"
#include "study/Dice.h"

namespace {
std::vector<uint32_t> randomSeeds() {
  std::mt19937 random(1);
  std::vector<uint32_t> seeds(4096);
  for (auto& seed : seeds) seed = random();
  return seeds;
}

// Each start is counted three times and its time is the least of them, so
// that a time slice lost to another process counts neither in the mean (the
// benchmark's time) nor in the slowest start (worst_us).
template <typename Next>
void timeCounts(benchmark::State& state, Lanes lanes, Next next) {
  double worst = 0;
  uint32_t seed = 0;
  Count throws = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    next(seed, throws);
    double least = 1e9;
    for (int repeat = 0; repeat < 3; ++repeat) {
      std::array<Count, 13> counts{};
      const auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(countThrowsByCycle(lanes, seed, throws, counts.data()));
      const auto stop = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(counts);
      least = std::min(least, std::chrono::duration<double>(stop - start).count());
    }
    state.SetIterationTime(least);
    worst = std::max(worst, least * 1e6);
  }
  state.counters["worst_us"] = worst;
}

Count countOf(int64_t code) {
  // 0: 10^6, 1: 10^12, 2: 2^100, 3: 2^100 + 10^9 (a rest beside the periods).
  switch (code) {
    case 0:
      return 1000000;
    case 1:
      return 1000000000000;
    case 2:
      return Count{1} << 100;
    default:
      return (Count{1} << 100) + 1000000000;
  }
}

const char* nameOf(int64_t code) {
  static constexpr std::array<const char*, 4> names{"1e6", "1e12", "2^100", "2^100+1e9"};
  return names.at(static_cast<size_t>(code));
}

Lanes lanesOf(int64_t code) { return code == 0 ? Lanes::scalar : widestLanes(64); }

// range(0): the count; range(1): 0 plain registers, 1 the widest lanes.
void countFromRandomStarts(benchmark::State& state) {
  const std::vector<uint32_t> seeds = randomSeeds();
  const Count count = countOf(state.range(0));
  size_t i = 0;
  timeCounts(state, lanesOf(state.range(1)), [&](uint32_t& seed, Count& throws) {
    seed = seeds[i++ % seeds.size()];
    throws = count;
  });
  state.SetLabel(nameOf(state.range(0)));
}
BENCHMARK(countFromRandomStarts)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Random counts below 2^128 from random starts.
void countRandomCounts(benchmark::State& state) {
  const std::vector<uint32_t> seeds = randomSeeds();
  std::mt19937_64 random(2);
  size_t i = 0;
  timeCounts(state, lanesOf(state.range(0)), [&](uint32_t& seed, Count& throws) {
    seed = seeds[i++ % seeds.size()];
    throws = Count{random()} << 64 | random();
  });
}
BENCHMARK(countRandomCounts)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The slowest placing: both ends of the rest half a spacing from their
// checkpoints, so each end is counted over half a spacing.
void countWorstPlaced(benchmark::State& state) {
  const uint64_t half = cycleCheckpointThrows / 2;
  const uint32_t seed = seedSteps(2 * (7 * uint64_t{cycleCheckpointThrows} + half))(0);
  const Count count = (Count{1} << 100) + 5 * uint64_t{cycleCheckpointThrows} + 1;
  timeCounts(state, lanesOf(state.range(0)), [&](uint32_t& start, Count& throws) {
    start = seed;
    throws = count;
  });
}
BENCHMARK(countWorstPlaced)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The lanes' own count of 10^6 throws, for comparison.
void countThrowsInLanes(benchmark::State& state) {
  const std::vector<uint32_t> seeds = randomSeeds();
  const Lanes lanes = lanesOf(state.range(0));
  size_t i = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    std::array<uint64_t, 13> counts{};
    benchmark::DoNotOptimize(countThrows(lanes, seeds[i++ % seeds.size()], 1000000, counts.data()));
    benchmark::DoNotOptimize(counts);
  }
}
BENCHMARK(countThrowsInLanes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
