#include <gtest/gtest.h>

#include <cstdint>

#include "study/Dice.h"
#include "study/ThrowCounts.h"
#include "support/ThrowCountOracle.h"

// Every way of counting gives the oracle's counts and end seed, for
// counts below one round of the lanes, between rounds, and over many of the
// vector tallies' moves, added to counts already there.
TEST(ThrowCounts, EveryWayCountsWhatThePlainLoopCounts) {
  for (Lanes lanes : {Lanes::scalar, Lanes::avx2, Lanes::avx512}) {
    if (!lanesRun(lanes)) continue;
    for (uint32_t seed : {0U, 1U, 0x3EC4DA5CU, 0xFFFFFFFFU})
      for (uint64_t throws : {0, 1, 7, 8, 63, 64, 65, 129, 1000, 4096 + 63, 15 * 64 + 1, 600000}) {
        SCOPED_TRACE("lanes " + std::to_string(static_cast<int>(lanes)) + ", seed " + std::to_string(seed) +
                     ", throws " + std::to_string(throws));
        SumCounts expected{};
        expected[7] = 5;
        SumCounts counted = expected;
        const uint32_t expectedSeed = countThrowsOneByOne(seed, throws, expected);
        EXPECT_EQ(countThrows(lanes, seed, throws, counted.data()), expectedSeed);
        EXPECT_EQ(counted, expected);
      }
  }
}

// Jump-ahead: k steps composed are the k steps made one by one.
TEST(ThrowCounts, SeedStepsComposeLikeSteps) {
  for (uint64_t steps : {0, 1, 2, 3, 1000, 65537}) {
    uint32_t seed = 12345;
    for (uint64_t i = 0; i < steps; ++i) seed = oracle::nextSeed(seed);
    EXPECT_EQ(seedSteps(steps)(12345), seed) << steps << " steps";
  }
  // The period is 2^32: that many steps are none.
  EXPECT_EQ(seedSteps(uint64_t{1} << 32)(777), 777U);
}

// The fast loop's choice: never wider than asked, and the widest that runs.
TEST(ThrowCounts, WidestLanesStayWithinTheWidthAsked) {
  const Lanes wide = lanesRun(Lanes::avx2) ? Lanes::avx2 : Lanes::scalar;
  const Lanes widest = lanesRun(Lanes::avx512) ? Lanes::avx512 : wide;
  EXPECT_EQ(widestLanes(0), Lanes::scalar);
  EXPECT_EQ(widestLanes(16), Lanes::scalar);
  EXPECT_EQ(widestLanes(32), wide);
  EXPECT_EQ(widestLanes(48), wide);
  EXPECT_EQ(widestLanes(64), widest);
  EXPECT_EQ(widestLanes(1024), widest);
}

// The 32-bit way of the vector lanes makes the die of every seed: a sweep
// over all seeds in steps that meet every residue of small moduli, and both
// sides of each step of the die.
TEST(ThrowCounts, TheDieIn32BitsIsTheDie) {
  for (uint64_t seed = 0; seed <= 0xFFFFFFFFU; seed += 4093)
    ASSERT_EQ(dieLessOneIn32Bits(static_cast<uint32_t>(seed)), dieLessOne(static_cast<uint32_t>(seed)))
        << seed;
  for (uint64_t face = 1; face <= 5; ++face) {
    const uint64_t firstSeed = 2 * (((face << 31) + 5) / 6);
    for (uint64_t seed = firstSeed - 64; seed <= firstSeed + 64; ++seed) {
      ASSERT_EQ(dieLessOneIn32Bits(static_cast<uint32_t>(seed)), dieLessOne(static_cast<uint32_t>(seed)))
          << seed;
      EXPECT_EQ(dieLessOne(static_cast<uint32_t>(seed)), static_cast<int>(seed < firstSeed ? face - 1 : face))
          << seed;
    }
  }
}
