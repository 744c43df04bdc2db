/*
 * Checks the arithmetic on the co-processor and in software against the same numbers, faults and
 * screens. The fixture turns its parameter into the 87 variable, and the calculations run inside a
 * headless run, where that choice has taken effect. A fault does not stop a calculation: it is
 * noted in pendingError, which a body reads itself or leaves for statementEnd to report. Results
 * leave a body through captured variables or the run's result.
 */
#include "runtime/Numeric.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "runtime/Machine.h"
#include "runtime/RuntimeState.h"
#include "screen/Printing.h"
#include "study/Lifecycle.h"
#include "support/Golden.h"
#include "support/ProgramFixture.h"

// Every case runs on the co-processor (87=T) and in software (87=F).
class OnBothArithmetics : public testing::TestWithParam<const char*> {
 protected:
  // Assigning the environment replaces whatever testOptions put there, so 87 is its only entry.
  HeadlessOptions options(const std::string& keys = "") {
    HeadlessOptions o = testOptions(keys);
    o.environment = {std::string("87=") + GetParam()};
    return o;
  }
  ProgramRun run(const std::function<void()>& body, uint32_t ticks = 0) {
    HeadlessOptions o = options();
    o.ticks = ticks;
    return runBody(body, o);
  }
};

INSTANTIATE_TEST_SUITE_P(Arithmetic, OnBothArithmetics, testing::Values("T", "F"), [](const auto& unit) {
  return std::string(unit.param) == "T" ? "Coprocessor" : "Software";
});

TEST_P(OnBothArithmetics, TheChoiceFollowsThe87Variable) {
  const ExtendedArithmetic* chosen = nullptr;
  bool fast = false;
  // The pointers are copied inside the body, while the run's choice is in force, and compared
  // after it.
  run([&] {
    chosen = currentArithmetic;
    fast = fastCoprocessor;
  });
  // 87=T takes the unit where the host has one; 87=F always software.
  const bool unit = std::string(GetParam()) == "T" && coprocessorArithmetic != nullptr;
  EXPECT_EQ(chosen, unit ? coprocessorArithmetic : &softwareArithmetic);
#ifdef DICESTUDY_FAST_X87
  EXPECT_EQ(fast, unit) << "the hot path runs on the unit only when it is chosen";
#else
  EXPECT_FALSE(fast);
#endif
}

TEST_P(OnBothArithmetics, GeneratorWorkedValues) {
  struct Case {
    uint32_t start;
    uint32_t seeds[4];
    double values[4];
  };
  // Each seed is the one before times 0x08088405 plus 1, modulo 2^32: 0 gives 1, and 1 gives
  // 0x08088406. The value is the seed without its lowest bit, divided by 2^32, so seed 1 gives 0
  // and 0x08088406 = 134775814 gives 0.03137993952.
  const Case cases[] = {
      {0,
       {0x00000001, 0x08088406, 0xDC6DAC1F, 0x33DC589C},
       {0, 0.031379939522594213, 0.8610484669916332, 0.20258096512407064}},
      {0xFFFFFFFF,
       {0xF7F77BFC, 0x33A35BED, 0x84FEFFA2, 0x21DA862B},
       {0.9686200609430671, 0.20171141158789396, 0.519515969324857, 0.13224066281691194}},
  };
  run([&] {
    for (const auto& c : cases) {
      randomSeed = c.start;
      for (int i = 0; i < 4; ++i) {
        Working r = nextRandom();
        EXPECT_EQ(randomSeed, c.seeds[i]);
        EXPECT_TRUE(r == Working(c.values[i])) << i;  // exact: 31 bits at most
      }
    }
  });
}

TEST_P(OnBothArithmetics, SeedingFromTheClock) {
  // The seed is the bit pattern of the value as a binary32. One tick is about 0.0549 seconds,
  // stored as 0x3D60F98E, and a plain 1 is 0x3F800000, as checked below.
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 0x00000000}, {1, 0x3D60F98E}, {1000000, 0x47568D7E}};
  for (auto [ticks, seed] : cases) {
    uint32_t seen = 0;
    run(
        [&] {
          seedFromValue(timerSeconds());
          seen = randomSeed;
        },
        ticks);
    EXPECT_EQ(seen, seed) << ticks;
  }
  uint32_t one = 0;
  run([&] {
    seedFromValue(Working(1));
    one = randomSeed;
  });
  EXPECT_EQ(one, 0x3F800000U);
}

TEST_P(OnBothArithmetics, DiceFromSeedZero) {
  // From the generator's values for seed 0: 0 and 0.0314 times 6 both have floor 0, so the first
  // throw is 1 and 1. Then 0.8610 times 6 is 5.17 and 0.2026 times 6 is 1.22, which makes 6 and 2.
  // The order of the calls matters, since each draw moves the seed on.
  const std::pair<int, int> throws[] = {{1, 1}, {6, 2}, {2, 5}, {2, 1}, {3, 3}};
  run([&] {
    randomSeed = 0;
    for (auto [first, second] : throws) {
      Real a;
      a = Working(1) + floorOf(nextRandom() * Working(6));
      Real b;
      b = Working(1) + floorOf(nextRandom() * Working(6));
      EXPECT_EQ(a.value, static_cast<float>(first));
      EXPECT_EQ(b.value, static_cast<float>(second));
    }
  });
}

TEST_P(OnBothArithmetics, RoundingFloorAndComparison) {
  // Halves go to the even neighbour: 12.5 to 12 but 13.5 to 14. So -32768.5 still fits 16 bits, as
  // it rounds to -32768.
  const std::pair<double, int> rounds[] = {{12.5, 12}, {13.5, 14}, {3.125, 3}, {15.625, 16},
                                           {2.5, 2},   {3.5, 4},   {-2.5, -2}, {-32768.5, -32768}};
  // The floor goes down, not towards zero, so -0.5 becomes -1.
  const std::pair<double, double> floors[] = {{5.9, 5}, {6, 6}, {-0.5, -1}, {5.999999, 5}};
  run([&] {
    for (auto [x, want] : rounds) EXPECT_EQ(roundToInt16(Working(x)), want) << x;
    for (auto [x, want] : floors) EXPECT_TRUE(floorOf(Working(x)) == Working(want)) << x;
    Real tenth = 0.1F;
    // 0.1 as a Real is 0.100000001490116..., above the working 1/10.
    EXPECT_EQ(compareReals(tenth, Working(1) / Working(10)), Ordering::greater);
    EXPECT_EQ(compareReals(Real(2.5F), Working(5) / Working(2)), Ordering::equal);
    EXPECT_EQ(compareReals(Working(0.0), Working(-0.0)), Ordering::equal);
    Real small;
    // The quotient is 1.6E-36, above the smallest normal binary32 of about 1.18E-38, so the store
    // must keep it as a normal number.
    small = Working(480) / Working(3e38);
    EXPECT_GT(small.value, 0.0F);
    EXPECT_TRUE(std::isnormal(small.value));
    EXPECT_EQ(pendingError.load(), 0);
  });
}

TEST_P(OnBothArithmetics, FaultsAreNotedWithTheirNumbers) {
  struct Case {
    const char* name;
    uint16_t error;
    void (*make)();
  };
  // 32767.5 rounds to the even 32768, one past the top of 16 bits. 1E39 fits the working format
  // and overflows only when stored, as binary32 ends near 3.4E38. 0 / 0 counts as a division by
  // zero, error 11, and not as an invalid operation, error 5.
  const Case cases[] = {
      {"32767.5 to 16 bits", 6, [] { (void)roundToInt16(Working(32767.5)); }},
      {"store 1E39", 6,
       [] {
         Real r;
         r = Working(1e20) * Working(1e19);
       }},
      {"1 / 0", 11, [] { (void)(Working(1) / Working(0)); }},
      {"0 / 0", 11, [] { (void)(Working(0) / Working(0)); }},
      {"compare NaN", 5, [] { (void)compareReals(Working(std::nan("")), Working(1)); }},
      {"inf - inf", 5,
       [] {
         Working inf(std::numeric_limits<double>::infinity());
         (void)(inf - inf);  // NOLINT(misc-redundant-expression): the same operand on purpose
       }},
      {"0 x inf", 5, [] { (void)(Working(0) * Working(std::numeric_limits<double>::infinity())); }},
  };
  for (const auto& c : cases) {
    // No case expects 0, so a body that ended before reading the fault fails the check.
    uint16_t seen = 0;
    run([&] {
      c.make();
      seen = pendingError.load();
      // Cleared before the body ends, so that nothing later in the run reports the fault.
      pendingError.store(0);
    });
    EXPECT_EQ(seen, c.error) << c.name;
  }
}

TEST_P(OnBothArithmetics, ResultsThatAreNotFiniteWithoutAFaultNoteNothing) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"inf + 1", [&] { (void)(Working(inf) + Working(1)); }},
      {"NaN + 1", [&] { (void)(Working(nan) + Working(1)); }},
      {"inf x 2", [&] { (void)(Working(inf) * Working(2)); }},
      {"inf / 2", [&] { (void)(Working(inf) / Working(2)); }},
      {"store inf",
       [&] {
         Real r;
         r = Working(inf);
       }},
      {"store NaN",
       [&] {
         Real r;
         r = Working(nan);
       }},
      {"-32768 to 16 bits", [] { EXPECT_EQ(roundToInt16(Working(-32768)), -32768); }},
      {"floor of -0.5", [] { EXPECT_TRUE(floorOf(Working(-0.5)) == Working(-1)); }},
  };
  for (const auto& item : cases) {
    const char* name = item.first;
    const auto& make = item.second;
    // Starts at 1, so a body that never reached the load cannot pass as free of faults.
    uint16_t seen = 1;
    run([&] {
      make();
      seen = pendingError.load();
    });
    EXPECT_EQ(seen, 0) << name;
  }
}

TEST_P(OnBothArithmetics, OverflowIsReportedAtTheEndOfItsStatement) {
  auto result = run([] {
    Real r;
    // 3E39 is too large for a Real, so the store notes error 6, and the body still goes on to
    // print.
    r = Working(3e38) * Working(10);
    printText("after the store");
    // The noted fault is raised only here and takes its position, 2345, from this site.
    statementEnd(Site(uint16_t{2345}));
  });
  EXPECT_EQ(result.standardError, "Error 6  at pgm-ctr: 2345 \n");
}

// Each arithmetic reaches the reviewed screens of the golden studies.
TEST_P(OnBothArithmetics, StudiesMatchTheReviewedScreens) {
  HeadlessOptions here = options();
  here.ticks = 123456;
  auto result = runStudyWith("150{Enter}s7{Enter}", here);
  // Waits: the title, "1", "5", "0", the again prompt, the title again, "7",
  // Enter, the second again prompt.
  ASSERT_EQ(result.run->waitPictures.size(), 8U);
  // Pictures count from 0: 4 is the first again prompt, 5 the title after s, and 7 the second
  // again prompt.
  EXPECT_TRUE(matchesGolden("chart-again", result.wait(4)));
  EXPECT_TRUE(matchesGolden("title", result.wait(5)));
  EXPECT_TRUE(matchesGolden("second-study", result.wait(7)));
}

TEST(BothArithmetics, StudiesGiveTheSameSnapshotsEitherWay) {
  HeadlessOptions coprocessor = testOptions();
  coprocessor.ticks = 123456;
  coprocessor.environment = {"87=T"};
  // A copy, so that the ticks, and with them the seed, are equal and only 87 differs.
  HeadlessOptions software = coprocessor;
  software.environment = {"87=F"};
  auto mine = runStudyWith("150{Enter}s7{Enter}", coprocessor);
  auto theirs = runStudyWith("150{Enter}s7{Enter}", software);
  // Stops the test on a different number of waits, because the loop uses one index for both runs.
  ASSERT_EQ(mine.run->waitPictures.size(), theirs.run->waitPictures.size());
  for (size_t i = 0; i < mine.run->waitPictures.size(); ++i)
    EXPECT_EQ(mine.wait(i).memory, theirs.wait(i).memory) << i;
}
