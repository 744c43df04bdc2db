#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "frontend/NumberFormat.h"
#include "frontend/StudyReport.h"
#include "runtime/Machine.h"
#include "study/Driver.h"
#include "study/StudyNumbers.h"
#include "study/StudyState.h"
#include "support/ProgramFixture.h"
#include "support/ThrowCountOracle.h"

// The numbers shown beside the screen: read from the study's own variables,
// the same whichever loop made the throws, and the statistics on them
// against a computation that shares nothing with the program's.
namespace {
bool optimisedBuild() {
#if defined(NDEBUG) && !defined(DICESTUDY_SLOW_BUILD)
  return true;
#else
  return false;
#endif
}
bool longTests() { return std::getenv("DICESTUDY_LONG_TESTS") != nullptr; }

struct Study {
  uint32_t ticks;
  std::string count;
  bool coprocessor;
};

std::string describe(const Study& s) {
  return "ticks " + std::to_string(s.ticks) + ", count " + s.count + (s.coprocessor ? ", 87=T" : ", 87=F");
}

// The study to its again prompt, then n; its numbers as the end left them.
std::optional<StudyNumbers> numbersOf(const Study& s, bool fast, const std::string& after = "n") {
  HeadlessOptions options = testOptions(s.count + "{Enter}" + after);
  options.keepPictures = false;
  options.ticks = s.ticks;
  options.environment = {s.coprocessor ? "87=T" : "87=F"};
  HeadlessRun run(options);
  Program program = dicestudyProgram();
  program.throwLoop.fast = fast;
  EXPECT_EQ(runBounded(run, program, longStudyBound), 0);
  return studyNumbers();
}

// The seed as the study makes it: the seconds since midnight, ticks times
// the binary64 nearest 65536/1193180, rounded once to 64 bits and then to
// the binary32 whose pattern is the seed.
uint32_t seedFor(uint32_t ticks) {
  const long double seconds = static_cast<long double>(ticks) * 0x1.C1F31BA31008Bp-5L;
  const auto single = static_cast<float>(seconds);
  uint32_t bits = 0;
  std::memcpy(&bits, &single, sizeof bits);
  return bits;
}

// The throws of the generator from a seed, counted by sum (the oracle's).
std::array<Count, 13> countsFrom(uint32_t seed, uint64_t throws) {
  return throwCountsFrom<Count>(seed, throws);
}

// Pearson's statistic in long double, and its upper tail for 10 degrees of
// freedom in closed form: Q(5, x/2) = exp(-x/2) * sum of (x/2)^i / i!, i < 5.
long double chiSquareOf(const std::array<Count, 13>& counts, Count throws) {
  long double sum = 0;
  for (int s = 2; s <= 12; ++s) {
    const long double expected = static_cast<long double>(throws) * (s <= 7 ? s - 1 : 13 - s) / 36.0L;
    const long double d = static_cast<long double>(counts[static_cast<size_t>(s)]) - expected;
    sum += d * d / expected;
  }
  return sum;
}
long double upperTail(long double x) {
  const long double y = x / 2;
  long double term = 1;
  long double sum = 1;
  for (int i = 1; i < 5; ++i) {
    term *= y / i;
    sum += term;
  }
  return std::exp(-y) * sum;
}

void expectRelativelyNear(long double expected, double actual, const char* what) {
  EXPECT_LE(std::fabs(static_cast<long double>(actual) - expected), 1e-12L * std::fabs(expected))
      << what << ": " << shortestDouble(actual) << " against " << static_cast<double>(expected);
}

void checkStudy(const Study& s, bool againstReference) {
  SCOPED_TRACE(describe(s));
  const auto numbers = numbersOf(s, true);
  ASSERT_TRUE(numbers.has_value());
  const uint64_t count = std::stoull(s.count);
  EXPECT_EQ(decimalText(numbers->throws), s.count);
  EXPECT_TRUE(numbers->complete);
  EXPECT_EQ(numbers->seedTicks, s.ticks);
  EXPECT_EQ(numbers->seed, seedFor(s.ticks));
  Count total = 0;
  for (Count c : numbers->counts) total += c;
  EXPECT_TRUE(total == numbers->throws) << decimalText(total);
  EXPECT_EQ(numbers->counts, countsFrom(seedFor(s.ticks), count));
  if (againstReference) {
    const auto reference = numbersOf(s, false);
    ASSERT_TRUE(reference.has_value());
    EXPECT_EQ(reference->throws, numbers->throws);
    EXPECT_EQ(reference->counts, numbers->counts);
    EXPECT_EQ(reference->seed, numbers->seed);
  }
  const StudyReport report = reportOf(*numbers);
  ASSERT_TRUE(report.chiSquare);
  const long double chiSquare = chiSquareOf(numbers->counts, numbers->throws);
  expectRelativelyNear(chiSquare, report.chiSquare->statistic, "chi-square");
  expectRelativelyNear(upperTail(chiSquare), report.chiSquare->pValue, "p-value");
  expectRelativelyNear(1 - upperTail(chiSquare), report.chiSquare->pValueComplement, "1 - p-value");
  for (const SumRow& row : report.rows) {
    EXPECT_TRUE(row.count == numbers->counts[static_cast<size_t>(row.sum)]) << row.sum;
    EXPECT_EQ(row.probability, (row.sum <= 7 ? row.sum - 1 : 13 - row.sum) / 36.0);
  }
}

std::vector<Study> table(const std::vector<std::string>& counts) {
  std::vector<Study> studies;
  for (bool coprocessor : {true, false})
    for (uint32_t ticks : {0U, 4242U, 1573039U})
      for (const std::string& count : counts) studies.push_back({ticks, count, coprocessor});
  return studies;
}
}  // namespace

TEST(StudyNumbers, AgreeWithBothLoopsAndAnIndependentCount) {
  for (const Study& s : table({"1", "36", "1000"})) checkStudy(s, true);
}

TEST(StudyNumbers, AgreeForMillionsOfThrows) {
  if (!optimisedBuild()) GTEST_SKIP() << "studies of millions of throws run only in the optimised build";
  // The statement-by-statement loop takes minutes for these: only in the
  // long tier.
  for (const Study& s : table({"16777215"})) checkStudy(s, longTests());
  for (bool coprocessor : {true, false}) checkStudy({4242, "100000000", coprocessor}, longTests());
}

// The counts as the snapshot's JSON and the CSV's count column write them.
std::string countsJson(const std::array<Count, 13>& counts) {
  std::string text = "\"counts\": {";
  for (size_t sum = 2; sum <= 12; ++sum)
    text += (sum == 2 ? "\"" : ", \"") + std::to_string(sum) + "\": " + decimalText(counts[sum]);
  return text + "}";
}
std::string countsCsvColumn(const std::string& rows) {
  std::string column;
  for (size_t at = 0; at < rows.size();) {
    const size_t end = rows.find('\n', at);
    size_t field = at;
    for (int i = 0; i < 5; ++i) field = rows.find(',', field) + 1;
    column += rows.substr(field, rows.find(',', field) - field) + " ";
    at = end + 1;
  }
  return column;
}

// Stopped after its first throw, one sum has been counted once; in a wide
// study (past 16777216 throws, here from a lowered threshold) the counts
// are exact past what a Real holds, and a count of 1 must still read as 1.
TEST(StudyNumbers, StoppedStudiesCountTheThrowsMade) {
  for (bool wide : {false, true})
    for (bool fast : {true, false})
      for (uint64_t stop : {1U, 777U}) {
        SCOPED_TRACE(std::string(wide ? "wide counts, " : "") + (fast ? "fast loop" : "statement loop") +
                     ", closed after throw " + std::to_string(stop));
        HeadlessOptions options = testOptions("5000{Enter}n");
        options.keepPictures = false;
        options.ticks = 99;
        HeadlessRun run(options);
        Program program = dicestudyProgram();
        program.throwLoop.fast = fast;
        if (wide) program.throwLoop.wideFrom = 1000;
        uint64_t throwsSeen = 0;
        program.throwLoop.afterThrow = [&throwsSeen, stop] {
          if (++throwsSeen == stop) machine().requestClose();
        };
        EXPECT_EQ(runBounded(run, program), 0);
        const auto numbers = studyNumbers();
        ASSERT_TRUE(numbers.has_value());
        EXPECT_EQ(studyVars.wideCounters, wide) << "the study counted in the format asked for";
        EXPECT_FALSE(numbers->complete);
        EXPECT_TRUE(numbers->throws == stop) << decimalText(numbers->throws);
        const auto expected = countsFrom(seedFor(99), stop);
        EXPECT_EQ(numbers->counts, expected);
        const StudyReport report = reportOf(*numbers);
        const std::string json = studyJson(report);
        EXPECT_NE(json.find("\"throws\": " + std::to_string(stop) + ","), std::string::npos) << json;
        EXPECT_NE(json.find(countsJson(expected)), std::string::npos) << json;
        std::string column;
        for (size_t sum = 2; sum <= 12; ++sum) column += decimalText(expected[sum]) + " ";
        EXPECT_EQ(countsCsvColumn(countsCsvRows(1, report)), column);
      }
}

TEST(StudyNumbers, NoneBeforeTheThrowsNorAfterTheNextReset) {
  // Keys run out at the count prompt: of the first study, and of the second.
  for (const std::string& keys : {std::string("12"), std::string("36{Enter}s")}) {
    SCOPED_TRACE(keys);
    HeadlessOptions options = testOptions(keys);
    options.keepPictures = false;
    HeadlessRun run(options);
    EXPECT_EQ(runBounded(run), 0);
    EXPECT_FALSE(studyNumbers().has_value());
  }
}

// The shortest text that reads back, as std::to_chars writes it: the page's
// C++ library has no to_chars for doubles, so both use this one.
TEST(ShortestDouble, WritesWhatToCharsWrites) {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.1,
                                1.0 / 36,
                                35.0 / 36,
                                1e22,
                                1e21,
                                1e-5,
                                1e-4,
                                1e-7,
                                123456.0,
                                1234567.0,
                                1e15,
                                1e16,
                                1e17,
                                5e-324,
                                2.2250738585072014e-308,
                                1.7976931348623157e308,
                                9007199254740993.0,
                                0.3,
                                2.5,
                                100.0,
                                8.114,
                                0.6177025234282103};
  // Powers of two, where the doubles below are spaced twice as close.
  for (int e = -1074; e <= 1023; e += 7) values.push_back(std::ldexp(1.0, e));
  std::mt19937_64 generator(19);
  const int howMany = optimisedBuild() ? 30000 : 5000;
  for (int i = 0; i < 2 * howMany; ++i) {
    uint64_t bits = generator();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
  }
  // And numbers of the size a study gives: frequencies, deviations, p-values.
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < howMany; ++i) {
    values.push_back(unit(generator));
    values.push_back(std::ldexp(unit(generator), -static_cast<int>(generator() % 300)));
    values.push_back(static_cast<double>(generator() % 100000000) * 7 / 36.0 - 1e6);
  }
  int differing = 0;
  for (double value : values) {
    char text[64];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    const std::string expected(text, end);
    const std::string actual = shortestDouble(value);
    if (actual != expected && ++differing <= 10) ADD_FAILURE() << expected << " written as " << actual;
  }
  EXPECT_EQ(differing, 0);
}

// Stopped before its first throw, a study has counts (all 0) but nothing to
// compare them with: no frequency, chi-square or p-value, in the JSON as
// null and in the CSV as empty fields.
TEST(StudyReport, NoStatisticsBeforeTheFirstThrow) {
  StudyNumbers numbers;
  numbers.seedTicks = 1573039;
  numbers.seed = 0x4368FE73;
  const StudyReport report = reportOf(numbers);
  EXPECT_FALSE(report.chiSquare.has_value());
  const std::string json = studyJson(report);
  EXPECT_NE(json.find("\"throws\": 0,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"complete\": false,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"seed\": \"4368FE73\","), std::string::npos) << json;
  EXPECT_NE(json.find("\"chiSquare\": null,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"pValue\": null,\n"), std::string::npos) << json;
  EXPECT_NE(json.find("\"pValueComplement\": null\n"), std::string::npos) << json;
  const std::string rows = countsCsvRows(3, report);
  EXPECT_EQ(rows.substr(0, rows.find('\n') + 1), "3,1573039,0,false,2,0,,0.027777777777777776,0,0,,,\n");
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 11);
}

// The statistic where it is far out in the tail: the p-value stays a
// relative match of the closed form instead of rounding to 0 or 1 early.
TEST(StudyReport, PValuesAcrossTheTail) {
  for (double x : {0.0, 1e-9, 0.5, 10.0, 18.307038053275146, 100.0, 700.0}) {
    SCOPED_TRACE(x);
    expectRelativelyNear(upperTail(x), chiSquareUpperTail(x), "p-value");
  }
}
