#include <gtest/gtest.h>

#include <array>
#include <boost/multiprecision/cpp_dec_float.hpp>
#include <boost/multiprecision/cpp_int.hpp>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/ChiSquare.h"
#include "frontend/NumberFormat.h"
#include "frontend/StudyReport.h"

// A study's statistics at every size a count takes, from 0 throws to the
// largest count, 3.4028235E38, against the test's own exact arithmetic:
// Pearson's sum of (count - expected)^2 / expected in rationals, the tails
// of chi-square with 10 degrees of freedom in 100 decimal digits.
namespace {
namespace mp = boost::multiprecision;
using Whole = mp::cpp_int;
using Rational = mp::cpp_rational;
using Decimal = mp::cpp_dec_float_100;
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

// One whole cycle of the generator, 2^31 throws from seed 0, repeated.
Counts periods(const Whole& times) {
  const std::array<long, 13> cycle = {0,         0,         59652325,  119304648, 178956970,
                                      238609294, 298261618, 357913936, 298261623, 238609292,
                                      178956970, 119304648, 59652324};
  Counts counts{};
  for (int sum = 2; sum <= 12; ++sum)
    counts[static_cast<size_t>(sum)] = times * cycle[static_cast<size_t>(sum)];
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

// A double as the rational it is.
Rational exactly(double value) {
  int exponent = 0;
  const auto significand = static_cast<long long>(std::ldexp(std::frexp(value, &exponent), 60));
  exponent -= 60;
  if (exponent >= 0) return Rational(Whole(significand) << exponent);
  return Rational(Whole(significand), power2(-exponent));
}

// No double lies nearer to the exact value.
void expectNearest(double actual, const Rational& exact, const std::string& what) {
  const Rational distance = abs(exactly(actual) - exact);
  for (double neighbour : {std::nextafter(actual, -HUGE_VAL), std::nextafter(actual, HUGE_VAL)})
    EXPECT_LE(distance, abs(exactly(neighbour) - exact))
        << what << ": " << shortestDouble(actual) << " is not the nearest double to " << exact.str();
}

Decimal decimalOf(const Rational& value) {
  return Decimal(numerator(value).str()) / Decimal(denominator(value).str());
}

// The upper tail with 10 degrees of freedom is Q(5, y), y half the
// statistic: e^-y (1 + y + y^2/2 + y^3/6 + y^4/24). As its decimal
// logarithm, with y^4/24 taken out where y is large so that the sum stays
// near 1.
Decimal log10UpperTail(const Rational& statistic) {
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
  Rational statistic = 0;
  for (int sum = 2; sum <= 12; ++sum) {
    const Rational expected(throws * ways(sum), 36);
    const Rational count(row.counts[static_cast<size_t>(sum)]);
    const SumRow& sumRow = report.rows[static_cast<size_t>(sum - 2)];
    const std::string at = "sum " + std::to_string(sum);
    expectNearest(sumRow.expected, expected, at + ", expected count");
    expectNearest(*sumRow.frequency, count / throws, at + ", frequency");
    expectNearest(sumRow.deviation, count - exactly(sumRow.expected), at + ", deviation");
    statistic += (count - expected) * (count - expected) / expected;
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
  const Decimal complement = statistic == 0 ? Decimal(0) : 1 - pow(Decimal(10), log10Tail);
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
}  // namespace

TEST(StudyReport, ExactAtEveryCount) {
  for (const Row& row : table()) checkRow(row);
}

// The figures the README gives, computed from the rows they come from.
TEST(StudyReport, TheDocumentedFigures) {
  const auto reportFor = [](const Counts& counts) {
    StudyNumbers numbers;
    numbers.throws = countOf(throwsOf(counts));
    for (int sum = 2; sum <= 12; ++sum)
      numbers.counts[static_cast<size_t>(sum)] = countOf(counts[static_cast<size_t>(sum)]);
    return reportOf(numbers);
  };
  const StudyReport readme = reportFor(aroundExpected(1000, 1, {0, 0, -4, 3, -5, -9, 4, 0, 1, -17, 4, 7, 1}));
  ASSERT_TRUE(readme.chiSquare.has_value());
  EXPECT_EQ(shortestDouble(readme.chiSquare->statistic), "8.114");
  EXPECT_EQ(readme.chiSquare->pValueText, "0.6177025234282103");
  const StudyReport cycle = reportFor(periods(1));
  ASSERT_TRUE(cycle.chiSquare.has_value());
  EXPECT_EQ(shortestDouble(cycle.chiSquare->statistic), "2.484768629074097e-07");
  EXPECT_EQ(cycle.chiSquare->pValueText, "1");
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
    SCOPED_TRACE(numerator + " / " + denominator);
    const std::string text = chiSquareUpperTailText(numerator, denominator);
    const Decimal slip = abs(log10Of(text) - log10UpperTail(Rational(Whole(numerator), Whole(denominator))));
    EXPECT_LE(slip, 1e-15) << text;
    // 17 significant digits at most, the mantissa in [1, 10).
    const std::string mantissa = text.substr(0, text.find('e'));
    EXPECT_LE(mantissa.size(), 18U) << text;
    EXPECT_TRUE(mantissa[0] >= '1' && mantissa[0] <= '9' && (mantissa.size() == 1 || mantissa[1] == '.'))
        << text;
  }
}
