#include "frontend/Convergence.h"

#include <gtest/gtest.h>

#include <array>
#include <boost/multiprecision/cpp_dec_float.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/StudyReport.h"
#include "study/Count.h"
#include "support/ThrowCountOracle.h"

// A study's way to its end: the points' throw counts, their counts against
// a throw-by-throw walk of the generator written here, and the largest
// deviation against the test's own 60-digit arithmetic, up to 2^128 throws.
namespace {
namespace mp = boost::multiprecision;
using Decimal = mp::number<mp::cpp_dec_float<60>, mp::et_off>;

int ways(int sum) { return sum <= 7 ? sum - 1 : 13 - sum; }

Count power10(int exponent) {
  Count value = 1;
  for (int i = 0; i < exponent; ++i) value *= 10;
  return value;
}

TEST(Convergence, PointsAreOneTwoAndFivePerDecadeThenTheThrowsMade) {
  struct Case {
    Count throws;
    std::vector<Count> points;
  };
  const Count top = ~Count{0};
  std::vector<Count> toTop;
  for (int e = 1; e <= 38; ++e)
    for (const int step : {1, 2, 5})
      if (power10(e) <= top / static_cast<Count>(step))
        toTop.push_back(power10(e) * static_cast<Count>(step));
  toTop.push_back(top);
  const Case cases[] = {
      {0, {}},
      {1, {1}},
      {9, {9}},
      {10, {10}},
      {11, {10, 11}},
      {20, {10, 20}},
      {21, {10, 20, 21}},
      {1000, {10, 20, 50, 100, 200, 500, 1000}},
      {1001, {10, 20, 50, 100, 200, 500, 1000, 1001}},
      {power10(38) * 2, std::vector<Count>(toTop.begin(), toTop.end() - 1)},
      {top, toTop},
  };
  for (const Case& c : cases) EXPECT_EQ(convergenceThrows(c.throws), c.points) << decimalText(c.throws);
  // 5 x 10^38 is past 2^128: the last point before 2^128 - 1 is 2 x 10^38.
  EXPECT_EQ(toTop[toTop.size() - 2], power10(38) * 2);
}

TEST(Convergence, CountsAtEachPointAreThoseOfTheThrowsOneByOne) {
  for (const uint32_t seed : {0U, 1U, 0xFFFFFFFFU, 0x4368FE73U}) {
    StudyNumbers numbers;
    numbers.seed = seed;
    numbers.throws = 10000000;
    const std::vector<ConvergencePoint> points = convergenceOf(numbers);
    ASSERT_EQ(points.size(), 19U);
    std::array<Count, 13> counts{};
    uint32_t state = seed;
    Count made = 0;
    for (const ConvergencePoint& point : points) {
      state = countThrowsOneByOne(state, static_cast<uint64_t>(point.throws - made), counts);
      made = point.throws;
      EXPECT_EQ(point.counts, counts) << "seed " << seed << ", " << decimalText(point.throws) << " throws";
    }
  }
}

// The largest |c - N p| / sqrt(N p (1 - p)) in 60 digits, and its sum.
Decimal referenceDeviation(const std::array<Count, 13>& counts, Count throws, int& sum) {
  const Decimal n(decimalText(throws));
  Decimal best = -1;
  for (int s = 2; s <= 12; ++s) {
    // Times 36 above and below, so that an even count is exactly 0.
    const Decimal k = ways(s);
    const Decimal z =
        abs(36 * Decimal(decimalText(counts[static_cast<size_t>(s)])) - n * k) / sqrt(n * k * (36 - k));
    if (z > best) {
      best = z;
      sum = s;
    }
  }
  return best;
}

TEST(Convergence, LargestDeviationIsRightToTheLastBitAtEverySize) {
  struct Case {
    const char* name;
    std::array<Count, 13> counts;
  };
  const Count big = Count{1} << 115;  // 36 x 2^115 throws: below 2^121
  std::array<Count, 13> even{};
  for (int s = 2; s <= 12; ++s) even[static_cast<size_t>(s)] = static_cast<Count>(ways(s)) * big;
  std::array<Count, 13> nearlyEven = even;
  // Three throws moved from 8 to 7: a double of N p cannot see them.
  nearlyEven[7] += 3;
  nearlyEven[8] -= 3;
  std::array<Count, 13> top{};
  // 2^128 - 1 throws, nearly all sevens.
  top[7] = ~Count{0} - 10;
  for (int s = 2; s <= 12; ++s)
    if (s != 7) top[static_cast<size_t>(s)] = 1;
  const Case cases[] = {
      {"36 throws, each sum as often as its ways", {0, 0, 1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1}},
      {"one throw, a 2", {0, 0, 1}},
      {"12 throws, all 12s", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12}},
      {"a 4242 study's first 36", {0, 0, 0, 2, 0, 3, 7, 7, 10, 4, 2, 1, 0}},
      {"36 x 2^115, three moved", nearlyEven},
      {"2^128 - 1, nearly all sevens", top},
  };
  for (const Case& c : cases) {
    Count throws = 0;
    for (const Count count : c.counts) throws += count;
    int sum = 0;
    int expectedSum = 0;
    const double got = largestDeviation(c.counts, throws, sum);
    const Decimal expected = referenceDeviation(c.counts, throws, expectedSum);
    EXPECT_EQ(got, expected.convert_to<double>()) << c.name;
    if (expected != 0) {
      EXPECT_EQ(sum, expectedSum) << c.name;
    }
  }
}

// The last point is the study's end: its counts and test are the report's.
TEST(Convergence, TheLastPointIsTheStudysOwnNumbers) {
  StudyNumbers numbers;
  numbers.seed = 0x4368FE73U;
  numbers.throws = 1000000;
  const std::array<Count, 13> counts =
      throwCountsFrom<Count>(numbers.seed, static_cast<uint64_t>(numbers.throws));
  numbers.counts = counts;
  const StudyReport report = finishedReportOf(numbers);
  ASSERT_TRUE(report.convergence && !report.convergence->empty());
  EXPECT_EQ(report.convergence->back().counts, counts);
  EXPECT_EQ(report.convergence->back().test, *report.chiSquare);
  EXPECT_FALSE(reportOf(numbers).convergence);
}
}  // namespace
