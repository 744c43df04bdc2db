#include <gtest/gtest.h>

#include <array>
#include <boost/multiprecision/cpp_dec_float.hpp>
#include <boost/multiprecision/cpp_int.hpp>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "frontend/ChiSquare.h"
#include "frontend/NumberFormat.h"
#include "frontend/StudyReport.h"
#include "frontend/WideCount.h"
#include "study/ThrowCounts.h"

// A study's statistics at every size a count takes, from 0 throws to the
// largest count, 3.4028235E38, against the test's own exact arithmetic:
// Pearson's sum of (count - expected)^2 / expected in rationals, the tails
// of chi-square with 10 degrees of freedom in 100 decimal digits.
namespace {
namespace mp = boost::multiprecision;
// Whole is the program's cpp_int without expression templates; the test's
// decimals are its own.
using Decimal = mp::number<mp::cpp_dec_float<100>, mp::et_off>;
using Counts = std::array<Whole, 13>;

int ways(int sum) { return sum <= 7 ? sum - 1 : 13 - sum; }

Whole power2(int bits) { return Whole(1) << bits; }
// The largest single, 2^128 - 2^104: the largest count a study takes.
const Whole largestCount = power2(128) - power2(104);

// Through its digits, as no arithmetic of the program's does it.
Count countOf(const Whole& value) {
  Count count = 0;
  for (char digit : value.str()) count = count * 10 + static_cast<Count>(digit - '0');
  return count;
}

Whole throwsOf(const Counts& counts) {
  Whole throws = 0;
  for (int sum = 2; sum <= 12; ++sum) throws += counts[static_cast<size_t>(sum)];
  return throws;
}

// Each sum's expected count cut to a whole number, moved by excess x scale;
// the 7 takes what is left of the throws.
Counts aroundExpected(const Whole& throws, const Whole& scale, const std::array<int, 13>& excess) {
  Counts counts{};
  Whole others = 0;
  for (int sum = 2; sum <= 12; ++sum) {
    if (sum == 7) continue;
    Whole& count = counts[static_cast<size_t>(sum)];
    count = throws * ways(sum) / 36 + excess[static_cast<size_t>(sum)] * scale;
    others += count;
  }
  counts[7] = throws - others;
  return counts;
}

// The generator's whole cycle, 2^31 throws, from a seed of each alignment:
// 0 (its draws at even steps of the cycle) and 1 (odd).
constexpr std::array<std::array<uint64_t, 13>, 2> cycleCounts = {{
    {0, 0, 59652325, 119304648, 178956970, 238609294, 298261618, 357913936, 298261623, 238609292, 178956970,
     119304648, 59652324},
    {0, 0, 59652328, 119304642, 178956975, 238609292, 298261611, 357913952, 298261612, 238609292, 178956975,
     119304642, 59652327},
}};

// A cycle of either alignment (the even one unless told), repeated.
Counts periods(const Whole& times, int alignment = 0) {
  Counts counts{};
  for (int sum = 2; sum <= 12; ++sum)
    counts[static_cast<size_t>(sum)] =
        times * cycleCounts[static_cast<size_t>(alignment)][static_cast<size_t>(sum)];
  return counts;
}

Counts allOn(int sum, const Whole& throws) {
  Counts counts{};
  counts[static_cast<size_t>(sum)] = throws;
  return counts;
}

struct Row {
  std::string name;
  Counts counts;
};

std::vector<Row> table() {
  const std::array<int, 13> mixed = {0, 0, 3, -7, 11, -2, 5, 0, -13, 8, 1, -6, 4};
  const std::array<int, 13> none{};
  std::vector<Row> rows = {
      {"no throw", Counts{}},
      {"one throw, a 7", aroundExpected(1, 0, none)},
      {"36 throws, each sum as often as expected", aroundExpected(36, 0, none)},
      {"the README's 1000 throws", aroundExpected(1000, 1, {0, 0, -4, 3, -5, -9, 4, 0, 1, -17, 4, 7, 1})},
  };
  // Below and past the counts that a double or 64 bits hold.
  for (int bits : {49, 53, 64})
    for (int off : {-1, 0, 1})
      rows.push_back({"2^" + std::to_string(bits) +
                          (off < 0   ? " - 1"
                           : off > 0 ? " + 1"
                                     : ""),
                      aroundExpected(power2(bits) + off, power2(bits / 2 - 5), mixed)});
  rows.push_back({"2^128 - 1", aroundExpected(power2(128) - 1, power2(58), mixed)});
  rows.push_back({"3.4028235E38", aroundExpected(largestCount, power2(58), mixed)});
  // The generator's cycles: counts too even for chance, then, repeated
  // often enough, too uneven.
  rows.push_back({"one cycle", periods(1)});
  rows.push_back({"2^20 cycles", periods(power2(20))});
  rows.push_back({"2^27 cycles", periods(power2(27))});
  rows.push_back({"3.4028235E38, whole cycles", periods(largestCount >> 31)});
  // The largest statistic there is.
  rows.push_back({"3.4028235E38 2s", allOn(2, largestCount)});
  rows.push_back({"2^64 7s", allOn(7, power2(64))});
  return rows;
}

// A ratio of whole numbers, never reduced: the test's own arithmetic.
struct Fraction {
  Whole top = 0;
  Whole bottom = 1;  // above 0
  Fraction(Whole t = 0, Whole b = 1) : top(std::move(t)), bottom(std::move(b)) {}
};
Fraction operator+(const Fraction& a, const Fraction& b) {
  return {a.top * b.bottom + b.top * a.bottom, a.bottom * b.bottom};
}
Fraction operator-(const Fraction& a, const Fraction& b) {
  return {a.top * b.bottom - b.top * a.bottom, a.bottom * b.bottom};
}
Fraction operator*(const Fraction& a, const Fraction& b) { return {a.top * b.top, a.bottom * b.bottom}; }
Fraction operator/(const Fraction& a, const Fraction& b) {
  const Fraction turned = b.top < 0 ? Fraction(-b.bottom, -b.top) : Fraction(b.bottom, b.top);
  return a * turned;
}
bool operator<=(const Fraction& a, const Fraction& b) { return a.top * b.bottom <= b.top * a.bottom; }
Fraction abs(const Fraction& a) { return {a.top < 0 ? Whole(-a.top) : a.top, a.bottom}; }

// A double as the fraction it is.
Fraction exactly(double value) {
  int exponent = 0;
  const auto significand = static_cast<long long>(std::ldexp(std::frexp(value, &exponent), 60));
  exponent -= 60;
  if (exponent >= 0) return Fraction(Whole(significand) << exponent);
  return {Whole(significand), power2(-exponent)};
}

Decimal decimalOf(const Fraction& value) { return Decimal(value.top.str()) / Decimal(value.bottom.str()); }

// No double lies nearer to the exact value.
void expectNearest(double actual, const Fraction& exact, const std::string& what) {
  const Fraction distance = abs(exactly(actual) - exact);
  for (double neighbour : {std::nextafter(actual, -HUGE_VAL), std::nextafter(actual, HUGE_VAL)})
    EXPECT_TRUE(distance <= abs(exactly(neighbour) - exact))
        << what << ": " << shortestDouble(actual) << " is not the nearest double to "
        << decimalOf(exact).str(40);
}

// The upper tail with 10 degrees of freedom is Q(5, y), y half the
// statistic: e^-y (1 + y + y^2/2 + y^3/6 + y^4/24). As its decimal
// logarithm, with y^4/24 taken out where y is large so that the sum stays
// near 1.
Decimal log10UpperTail(const Fraction& statistic) {
  const Decimal y = decimalOf(statistic) / 2;
  if (y <= 1) return log10(exp(-y) * (1 + y + y * y / 2 + y * y * y / 6 + y * y * y * y / 24));
  const Decimal r = 1 / y;
  const Decimal rest = 1 + 4 * r + 12 * r * r + 24 * r * r * r + 24 * r * r * r * r;
  return (-y + 4 * log(y) - log(Decimal(24)) + log(rest)) / log(Decimal(10));
}

// A p-value's text, "0.61", "6.1e-5" or "6.1e-8532957294857", as its
// decimal logarithm.
Decimal log10Of(const std::string& text) {
  const size_t e = text.find('e');
  const Decimal mantissa(text.substr(0, e));
  const Decimal exponent = e == std::string::npos ? Decimal(0) : Decimal(Whole(text.substr(e + 1)).str());
  return log10(mantissa) + exponent;
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> parts(1);
  for (char c : line)
    if (c == ',')
      parts.emplace_back();
    else
      parts.back() += c;
  return parts;
}

void checkRow(const Row& row) {
  SCOPED_TRACE(row.name);
  const Whole throws = throwsOf(row.counts);
  StudyNumbers numbers;
  numbers.throws = countOf(throws);
  for (int sum = 2; sum <= 12; ++sum) {
    ASSERT_GE(row.counts[static_cast<size_t>(sum)], 0) << sum;
    numbers.counts[static_cast<size_t>(sum)] = countOf(row.counts[static_cast<size_t>(sum)]);
  }
  numbers.complete = true;
  const StudyReport report = reportOf(numbers);

  // Every digit of every count in the JSON and the CSV.
  const std::string json = studyJson(report);
  EXPECT_NE(json.find("\"throws\": " + throws.str() + ",\n"), std::string::npos) << json;
  std::string counts = "\"counts\": {";
  for (int sum = 2; sum <= 12; ++sum)
    counts += (sum == 2 ? "\"" : ", \"") + std::to_string(sum) +
              "\": " + row.counts[static_cast<size_t>(sum)].str();
  EXPECT_NE(json.find(counts + "},\n"), std::string::npos) << json;
  const std::string csv = countsCsvRows(1, report);
  std::vector<std::vector<std::string>> lines;
  for (size_t at = 0, end; (end = csv.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(fields(csv.substr(at, end - at)));
  ASSERT_EQ(lines.size(), 11U);
  for (int sum = 2; sum <= 12; ++sum) {
    const std::vector<std::string>& line = lines[static_cast<size_t>(sum - 2)];
    ASSERT_EQ(line.size(), 13U);
    EXPECT_EQ(line[2], throws.str());
    EXPECT_EQ(line[5], row.counts[static_cast<size_t>(sum)].str());
  }

  if (throws == 0) {
    EXPECT_FALSE(report.chiSquare.has_value());
    EXPECT_NE(json.find("\"chiSquare\": null,"), std::string::npos) << json;
    EXPECT_EQ(lines[0][10] + lines[0][11] + lines[0][12], "");
    return;
  }
  // Each number its exact value's nearest double.
  Fraction statistic;
  for (int sum = 2; sum <= 12; ++sum) {
    const Fraction expected(throws * ways(sum), 36);
    const Fraction count(row.counts[static_cast<size_t>(sum)]);
    const SumRow& sumRow = report.rows[static_cast<size_t>(sum - 2)];
    const std::string at = "sum " + std::to_string(sum);
    expectNearest(sumRow.expected, expected, at + ", expected count");
    expectNearest(*sumRow.frequency, count / Fraction(throws), at + ", frequency");
    expectNearest(sumRow.deviation, count - exactly(sumRow.expected), at + ", deviation");
    statistic = statistic + (count - expected) * (count - expected) / expected;
  }
  ASSERT_TRUE(report.chiSquare.has_value());
  const PearsonTest& test = *report.chiSquare;
  expectNearest(test.statistic, statistic, "chi-square");

  // The p-value: from the double statistic while it is a normal double,
  // then from the exact one to 17 digits; its complement on its own.
  const Decimal log10Tail = log10UpperTail(statistic);
  const bool tiny = log10Tail < std::log10(DBL_MIN);
  EXPECT_EQ(test.pValue == 0, tiny) << test.pValueText;
  const Decimal slip = abs(log10Of(test.pValueText) - log10Tail);
  EXPECT_LE(slip, tiny ? 1e-15 : 1e-12) << "p-value " << test.pValueText << ", log10 " << log10Tail.str(30);
  const Decimal complement = statistic.top == 0 ? Decimal(0) : 1 - pow(Decimal(10), log10Tail);
  EXPECT_LE(abs(Decimal(test.pValueComplement) - complement), complement * 1e-12)
      << "1 - p " << shortestDouble(test.pValueComplement) << ", not " << complement.str(20);

  // As written.
  EXPECT_NE(json.find("\"chiSquare\": " + shortestDouble(test.statistic) + ",\n"), std::string::npos) << json;
  EXPECT_NE(json.find("\"pValue\": " + test.pValueText + ",\n"), std::string::npos) << json;
  EXPECT_NE(json.find("\"pValueComplement\": " + shortestDouble(test.pValueComplement) + "\n"),
            std::string::npos)
      << json;
  for (const std::vector<std::string>& line : lines) {
    EXPECT_EQ(std::strtod(line[10].c_str(), nullptr), test.statistic);
    EXPECT_EQ(line[11], test.pValueText);
    EXPECT_EQ(std::strtod(line[12].c_str(), nullptr), test.pValueComplement);
  }
}

StudyReport reportFor(const Counts& counts) {
  StudyNumbers numbers;
  numbers.throws = countOf(throwsOf(counts));
  for (int sum = 2; sum <= 12; ++sum)
    numbers.counts[static_cast<size_t>(sum)] = countOf(counts[static_cast<size_t>(sum)]);
  return reportOf(numbers);
}
}  // namespace

TEST(StudyReport, ExactAtEveryCount) {
  for (const Row& row : table()) checkRow(row);
}

// The figures the README gives: its study of 1000 throws, and the p-value
// of whole cycles of the generator, falling as their unevenness adds up.
TEST(StudyReport, TheDocumentedFigures) {
  const StudyReport readme = reportFor(aroundExpected(1000, 1, {0, 0, -4, 3, -5, -9, 4, 0, 1, -17, 4, 7, 1}));
  ASSERT_TRUE(readme.chiSquare.has_value());
  EXPECT_EQ(shortestDouble(readme.chiSquare->statistic), "8.114");
  EXPECT_EQ(readme.chiSquare->pValueText, "0.6177025234282103");
  EXPECT_EQ(shortestDouble(readme.chiSquare->pValueComplement), "0.3822974765717897");

  // The first whole number of cycles whose p-value is below each bound.
  struct Crossing {
    double below;
    std::array<long, 2> cycles;  // even, odd
  };
  for (const Crossing& crossing :
       {Crossing{0.99, {10295575, 1418833}}, Crossing{0.5, {37596329, 5181147}},
        Crossing{0.01, {93406086, 12872285}}, Crossing{1e-6, {188601250, 25991123}}})
    for (int alignment : {0, 1}) {
      const long cycles = crossing.cycles[static_cast<size_t>(alignment)];
      SCOPED_TRACE(std::to_string(cycles) + " cycles");
      EXPECT_LT(reportFor(periods(cycles, alignment)).chiSquare->pValue, crossing.below);
      EXPECT_GE(reportFor(periods(cycles - 1, alignment)).chiSquare->pValue, crossing.below);
    }
  // And at the largest count, 3.4028235E38 throws.
  const std::array<std::string, 2> statistic = {"3.937272820412805e+22", "2.8570315518437744e+23"};
  const std::array<std::string, 2> pValue = {"4.7645148523982704e-8549679298264670826623",
                                             "8.1129119755849713e-62039651879461779312169"};
  for (int alignment : {0, 1}) {
    const StudyReport largest = reportFor(periods(largestCount >> 31, alignment));
    EXPECT_EQ(shortestDouble(largest.chiSquare->statistic), statistic[static_cast<size_t>(alignment)]);
    EXPECT_EQ(largest.chiSquare->pValueText, pValue[static_cast<size_t>(alignment)]);
  }
}

// Every number of the report is a ratio of whole numbers rounded once:
// exact ties go to the even double, and a remainder however small past a
// tie rounds away from it.
TEST(StudyReport, RoundsRatiosOnceToTheNearestDouble) {
  const Whole big = power2(200) + 12345;
  const std::vector<std::pair<Whole, Whole>> ratios = {
      {power2(54) + 1, 2},                       // 2^53 + 1/2: a tie, to 2^53
      {power2(54) + 3, 2},                       // 2^53 + 3/2: a tie, to 2^53 + 2
      {(power2(54) + 1) * big + 1, 2 * big},     // just past a tie
      {(power2(54) + 3) * big - 1, 2 * big},     // just short of one
      {-((power2(54) + 1) * big + 1), 2 * big},  // the same below 0
      {1, 3},
      {-2, 3},
      {0, 7},
      {power2(280) / 3, power2(120) + 1},
      {1, power2(140) - 1},
      {Whole(largestCount) * 35, 1},
  };
  for (const auto& [numerator, denominator] : ratios) {
    const double value = nearestDouble(numerator, denominator);
    const std::string what = numerator.str() + " / " + denominator.str();
    expectNearest(value, Fraction(numerator, denominator), what);
    // A tie: the neighbour as near as the value itself; then the value's
    // last bit is 0.
    const Fraction distance = abs(exactly(value) - Fraction(numerator, denominator));
    for (double neighbour : {std::nextafter(value, -HUGE_VAL), std::nextafter(value, HUGE_VAL)})
      if (abs(exactly(neighbour) - Fraction(numerator, denominator)) <= distance) {
        int exponent = 0;
        const auto significand = static_cast<long long>(std::ldexp(std::frexp(value, &exponent), 53));
        EXPECT_EQ(significand % 2, 0) << what << " is a tie, rounded to the odd " << shortestDouble(value);
      }
  }
}

// The cycle's counts above and its statistics, counted by the study's own
// lanes: a whole cycle ends where it began.
TEST(GeneratorCycleSlow, CountsAndStatisticsOfAWholeCycle) {
#if !defined(NDEBUG) || defined(DICESTUDY_SLOW_BUILD)
  GTEST_SKIP() << "2^32 throws run only in the optimised build";
#endif
  const std::array<std::string, 2> statistic = {"2.484768629074097e-07", "1.8030405044555664e-06"};
  const std::array<std::string, 2> complement = {"2.4665987512388997e-37", "4.9624468079044806e-33"};
  for (int alignment : {0, 1}) {
    SCOPED_TRACE(alignment);
    std::array<uint64_t, 13> counts{};
    const auto seed = static_cast<uint32_t>(alignment);
    EXPECT_EQ(countThrows(widestLanes(64), seed, uint64_t{1} << 31, counts.data()), seed);
    EXPECT_EQ(counts, cycleCounts[static_cast<size_t>(alignment)]);
    const StudyReport report = reportFor(periods(1, alignment));
    ASSERT_TRUE(report.chiSquare.has_value());
    EXPECT_EQ(shortestDouble(report.chiSquare->statistic), statistic[static_cast<size_t>(alignment)]);
    EXPECT_EQ(report.chiSquare->pValueText, "1");
    EXPECT_EQ(shortestDouble(report.chiSquare->pValueComplement), complement[static_cast<size_t>(alignment)]);
  }
}

// The tail's text from the exact statistic, whatever its size, against the
// same tail in 100 decimal digits.
TEST(StudyReport, UpperTailTextAtAnySize) {
  const std::vector<std::pair<std::string, std::string>> statistics = {
      {"1", "1"},
      {"2558", "1000"},
      {"1000", "1"},
      {"1500", "1"},
      {"7", "3"},
      {"20000", "1"},
      {"10000000000", "1"},
      {"1000000000000000000000001", "7"},
      {largestCount.str(), "1"},
      {Whole(largestCount * 35).str(), "1"},
  };
  for (const auto& [numerator, denominator] : statistics) {
    SCOPED_TRACE(std::string(numerator).append(" / ").append(denominator));
    const std::string text = chiSquareUpperTailText(numerator, denominator);
    const Decimal slip = abs(log10Of(text) - log10UpperTail(Fraction(Whole(numerator), Whole(denominator))));
    EXPECT_LE(slip, 1e-15) << text;
    // 17 significant digits at most, the mantissa in [1, 10).
    const std::string mantissa = text.substr(0, text.find('e'));
    EXPECT_LE(mantissa.size(), 18U) << text;
    EXPECT_TRUE(mantissa[0] >= '1' && mantissa[0] <= '9' && (mantissa.size() == 1 || mantissa[1] == '.'))
        << text;
  }
}
