#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "runtime/Numeric.h"
#include "runtime/RuntimeState.h"
#include "study/CycleCounts.h"
#include "study/CycleTable.h"
#include "study/Dice.h"
#include "support/ProgramFixture.h"
#include "support/ThrowCountOracle.h"

namespace {
using Counts = std::array<Count, 13>;
constexpr uint64_t spacing = cycleCheckpointThrows;

// The widest lanes' count, added to `counts`.
uint32_t countInLanes(uint32_t seed, uint64_t throws, Counts& counts) {
  std::array<uint64_t, 13> counted{};
  seed = countThrows(widestLanes(64), seed, throws, counted.data());
  for (size_t k = 2; k <= 12; ++k) counts[k] += counted[k];
  return seed;
}

struct Counted {
  Counts counts{};
  uint32_t state = 0;
};
Counted byCycle(Lanes lanes, uint32_t seed, Count throws) {
  Counted result;
  result.state = countThrowsByCycle(lanes, seed, throws, result.counts.data());
  return result;
}
Counted byCycle(uint32_t seed, Count throws) { return byCycle(widestLanes(64), seed, throws); }

// The state `position` steps from state 0, and the one before an
// alignment's throw j (j may pass the period's end or fall before 0).
uint32_t stateAt(uint64_t position) { return seedSteps(position)(0); }
uint32_t seedBeforeThrow(int alignment, int64_t j) {
  return stateAt(static_cast<uint64_t>(2 * j + alignment) & 0xFFFFFFFFU);
}

std::string text(Count value) { return decimalText(value); }
std::string describe(uint32_t seed, Count throws) {
  return "seed " + std::to_string(seed) + ", throws " + text(throws);
}

// The seeds the study takes from the clock: the binary32 pattern of the
// seconds at each tick.
std::vector<uint32_t> tickSeeds(const std::vector<uint32_t>& ticks) {
  std::vector<uint32_t> seeds;
  runBody([&] {
    for (const uint32_t tick : ticks) {
      seedFromValue(secondsAtTicks(tick));
      seeds.push_back(randomSeed);
    }
  });
  return seeds;
}
const std::vector<uint32_t>& someTickSeeds() {
  static const std::vector<uint32_t> seeds = tickSeeds({1, 4660, 1000000, 1573039});
  return seeds;
}

std::vector<Lanes> lanesToTry() {
  std::vector<Lanes> lanes{Lanes::scalar};
  if (widestLanes(64) != Lanes::scalar) lanes.push_back(widestLanes(64));
  return lanes;
}

struct ThrowRun {
  uint32_t seed;
  uint64_t throws;
};

// Runs whose ends fall on, beside and half a spacing from checkpoints, in
// both alignments, across the end of the period, and from the usual seeds.
std::vector<ThrowRun> shortRuns() {
  using Offsets = std::initializer_list<int64_t>;
  std::vector<ThrowRun> runs;
  const int64_t k = static_cast<int64_t>(spacing);
  const int64_t period = static_cast<int64_t>(throwPeriod);
  for (const int alignment : {0, 1}) {
    for (const int64_t checkpoint : Offsets{1, int64_t{cycleCheckpoints} - 1})
      for (const int64_t startOff : Offsets{-3, 0, 2, k / 2 - 1, k / 2})
        for (const int64_t checkpoints : Offsets{0, 1})
          for (const int64_t endOff : Offsets{-2, 0, 1, k / 2 - 1, k / 2}) {
            const int64_t first = checkpoint * k + startOff;
            const int64_t end = (checkpoint + checkpoints) * k + endOff;
            if (end >= first)
              runs.push_back({seedBeforeThrow(alignment, first), static_cast<uint64_t>(end - first)});
          }
    // Across the end of the period, from a few throws or half a spacing
    // before it, to a few throws or half a spacing after it.
    for (const int64_t before : Offsets{1, 3, k / 2 - 1, k / 2, k + 5})
      for (const int64_t after : Offsets{0, 2, k / 2 - 1, k / 2, 2 * k})
        runs.push_back({seedBeforeThrow(alignment, period - before), static_cast<uint64_t>(before + after)});
  }
  std::vector<uint32_t> seeds{0, 1, 0xFFFFFFFFU};
  for (const uint32_t seed : someTickSeeds()) seeds.push_back(seed);
  for (const uint32_t seed : seeds)
    for (const uint64_t throws :
         {uint64_t{0}, uint64_t{1}, uint64_t{1000}, spacing - 1, spacing + 1, 3 * spacing + 7})
      runs.push_back({seed, throws});
  std::mt19937_64 random(27);
  for (int i = 0; i < 40; ++i) runs.push_back({static_cast<uint32_t>(random()), random() % (4 * spacing)});
  return runs;
}
}  // namespace

// Runs of up to a few spacings, through the table and the lanes, give the
// plain loop's counts and state, added to the counts already there.
TEST(CycleCounts, ShortRunsCountWhatThePlainLoopCounts) {
  for (const ThrowRun& run : shortRuns()) {
    SCOPED_TRACE(describe(run.seed, run.throws));
    Counts expected{};
    expected[7] = 5;
    const uint32_t expectedState = countThrowsOneByOne(run.seed, run.throws, expected);
    for (const Lanes lanes : lanesToTry()) {
      Counts counted{};
      counted[7] = 5;
      ASSERT_EQ(countThrowsByCycle(lanes, run.seed, run.throws, counted.data()), expectedState)
          << "lanes " << static_cast<int>(lanes);
      ASSERT_EQ(counted, expected) << "lanes " << static_cast<int>(lanes);
    }
  }
}

// Random starts and counts up to 2^26 against the lanes' own count.
TEST(CycleCounts, RandomRunsCountWhatTheLanesCount) {
  std::mt19937_64 random(2718);
  for (int i = 0; i < 24; ++i) {
    const auto seed = static_cast<uint32_t>(random());
    const uint64_t throws = random() >> (38 + i % 3 * 8);
    SCOPED_TRACE(describe(seed, throws));
    Counts expected{};
    const uint32_t expectedState = countInLanes(seed, throws, expected);
    const Counted counted = byCycle(seed, throws);
    EXPECT_EQ(counted.state, expectedState);
    EXPECT_EQ(counted.counts, expected);
  }
}

// The state after any count is the one 2 * throws steps on: a whole
// period's 2^32 steps leave a state as it was.
TEST(CycleCounts, TheStateAfterIsTheJumpAhead) {
  std::mt19937_64 random(31);
  for (int i = 0; i < 200; ++i) {
    const auto seed = static_cast<uint32_t>(random());
    const Count throws = (Count{random()} << 64 | random()) >> (i % 128);
    SCOPED_TRACE(describe(seed, throws));
    Counts counts{};
    EXPECT_EQ(countThrowsByCycle(seed, throws, counts.data()),
              seedSteps(2 * static_cast<uint64_t>(throws))(seed));
    Count total = 0;
    for (const Count count : counts) total += count;
    EXPECT_EQ(text(total), text(throws));
  }
}

// The largest count, 2^128 - 1 throws, is 2^97 - 1 periods and 2^31 - 1
// throws; the same throws split in two at different points give the same
// counts, whatever the seed's alignment.
TEST(CycleCounts, TheLargestCountIsItsPeriodsAndTheRest) {
  const Count largest = ~Count{0};
  std::vector<uint32_t> seeds{0, 1, 0xFFFFFFFFU, stateAt(2 * spacing + 1)};
  for (const uint32_t seed : someTickSeeds()) seeds.push_back(seed);
  for (const uint32_t seed : seeds) {
    SCOPED_TRACE(describe(seed, largest));
    const Counted whole = byCycle(seed, largest);
    const Counted period = byCycle(seed, throwPeriod);
    const Counted rest = byCycle(seed, throwPeriod - 1);
    Counts built{};
    for (size_t k = 2; k <= 12; ++k) built[k] = (largest >> 31) * period.counts[k] + rest.counts[k];
    EXPECT_EQ(whole.counts, built);
    EXPECT_EQ(whole.state, rest.state);
    for (const Count split : {Count{1}, Count{3} << 40, (Count{1} << 127) + 5, largest - 6}) {
      const Counted head = byCycle(seed, split);
      const Counted tail = byCycle(head.state, largest - split);
      Counts joined{};
      for (size_t k = 2; k <= 12; ++k) joined[k] = head.counts[k] + tail.counts[k];
      EXPECT_EQ(joined, whole.counts) << "split after " << text(split);
      EXPECT_EQ(tail.state, whole.state) << "split after " << text(split);
    }
  }
}

// The position of a state is the number of steps that lead to it from 0:
// for random positions and states, along a walk of steps from 0 and from
// every checkpoint of both alignments.
TEST(CycleCounts, ThePositionIsTheStepsFromZero) {
  std::mt19937_64 random(4);
  for (int i = 0; i < 10000; ++i) {
    const auto position = static_cast<uint32_t>(random());
    ASSERT_EQ(cyclePosition(stateAt(position)), position);
    const auto state = static_cast<uint32_t>(random());
    ASSERT_EQ(stateAt(cyclePosition(state)), state);
  }
  uint32_t state = 0;
  for (uint32_t position = 0; position < 100000; ++position, state = seedStep(state))
    ASSERT_EQ(cyclePosition(state), position);
  for (uint64_t position = 0; position < 2 * throwPeriod; position += spacing) {
    uint32_t stepped = stateAt(position);
    for (uint64_t step = 0; step < 4; ++step, stepped = seedStep(stepped))
      ASSERT_EQ(cyclePosition(stepped), position + step);
  }
  for (const uint32_t position : {0U, 1U, 0x80000000U, 0xFFFFFFFEU, 0xFFFFFFFFU})
    EXPECT_EQ(cyclePosition(stateAt(position)), position);
}

// Counts of whole periods and a few throws either side of them, against the
// lanes' count throw by throw, one pass a seed.
class CycleCountsSlow : public testing::TestWithParam<uint32_t> {
 protected:
  void SetUp() override {
#ifdef DICESTUDY_SLOW_BUILD
    GTEST_SKIP() << "counting billions of throws one by one runs only in the optimised build";
#endif
  }
};

TEST_P(CycleCountsSlow, PeriodsAndAFewThrowsCountWhatTheLanesCount) {
  const uint32_t seed = GetParam();
  const std::vector<uint64_t> counts{throwPeriod - 1,      throwPeriod,
                                     throwPeriod + 1,      2 * throwPeriod,
                                     3 * throwPeriod + 77, 3 * throwPeriod + spacing / 2 + 1};
  Counts expected{};
  uint32_t state = seed;
  uint64_t done = 0;
  for (const uint64_t throws : counts) {
    SCOPED_TRACE(describe(seed, throws));
    state = countInLanes(state, throws - done, expected);
    done = throws;
    const Counted counted = byCycle(seed, throws);
    EXPECT_EQ(counted.counts, expected);
    EXPECT_EQ(counted.state, state);
  }
}

// 0x47568D7E is the clock's seed at tick 1000000.
INSTANTIATE_TEST_SUITE_P(Seeds, CycleCountsSlow, testing::Values(0U, 1U, 0xFFFFFFFFU, 0x47568D7EU),
                         [](const auto& seed) { return "Seed" + std::to_string(seed.param); });

// Every checkpoint of the table against a walk round the whole cycle in
// plain registers (the table was counted in the widest lanes).
class CycleTableSlow : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
#ifdef DICESTUDY_SLOW_BUILD
    GTEST_SKIP() << "counting the whole cycle runs only in the optimised build";
#endif
  }
};

TEST_P(CycleTableSlow, EveryCheckpointHoldsTheCountsBeforeIt) {
  const int alignment = GetParam();
  const uint32_t first = seedBeforeThrow(alignment, 0);
  std::array<uint64_t, 13> walked{};
  uint32_t state = first;
  for (uint64_t checkpoint = 0; checkpoint <= cycleCheckpoints; ++checkpoint) {
    const Counted read = byCycle(Lanes::scalar, first, checkpoint * spacing);
    Counts expected{};
    for (size_t k = 2; k <= 12; ++k) expected[k] = walked[k];
    ASSERT_EQ(read.counts, expected) << "checkpoint " << checkpoint;
    ASSERT_EQ(read.state, state) << "checkpoint " << checkpoint;
    if (checkpoint < cycleCheckpoints) state = countThrows(Lanes::scalar, state, spacing, walked.data());
  }
  EXPECT_EQ(state, first);
}

INSTANTIATE_TEST_SUITE_P(Alignments, CycleTableSlow, testing::Values(0, 1),
                         [](const auto& alignment) { return alignment.param == 0 ? "Even" : "Odd"; });
