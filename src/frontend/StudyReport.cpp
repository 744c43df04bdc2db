/*
 * Turns the tallies of a dice study into a goodness-of-fit report and writes it out as JSON or
 * CSV. reportOf fills one row for each sum from 2 to 12, then derives the chi-square from those
 * rows and the p-value from the chi-square. The two writers only read the finished report. With no
 * throws the optional values stay empty, and come out as null in the JSON and as empty fields in
 * the CSV.
 */
#include "frontend/StudyReport.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <cstdio>

#include "frontend/NumberFormat.h"

// Rises by one up to 7 and falls again after it: 4 gives 3, 7 gives 6, 10 gives 3. The range is
// not checked, and a sum outside 2 to 12 gives zero or less, a value pearson cannot divide by.
int waysOf(int sum) { return sum <= 7 ? sum - 1 : 13 - sum; }

double chiSquareUpperTail(double statistic) {
  // In double throughout: promoted to long double, the web page (where it
  // has 128 bits) and the native programs (80) would differ in the last bit.
  using Policy = boost::math::policies::policy<boost::math::policies::promote_double<false>>;
  const boost::math::chi_squared_distribution<double, Policy> distribution(StudyReport::degreesOfFreedom);
  // The complement asks for the upper tail directly. Taking 1 - cdf would lose the digits of a
  // small p-value to cancellation.
  return boost::math::cdf(boost::math::complement(distribution, statistic));
}

namespace {
// Pearson's statistic, sum of (c - N k/36)^2 / (N k/36), is the sum of
// (36 c - N k)^2 (60 / k) over 2160 N: whole numbers, exact in 128 bits
// below 2^49 throws, so only the last division rounds.
double pearson(const StudyReport& report) {
  const uint64_t throws = report.numbers.throws;
  // Below this bound 36 N is under 2^55, its square under 2^110, and 60 times that under 2^116, so
  // eleven rows still fit.
  if (throws < (uint64_t{1} << 49)) {
    unsigned __int128 numerator = 0;
    for (const SumRow& row : report.rows) {
      const auto k = static_cast<unsigned>(waysOf(row.sum));
      const unsigned __int128 observed = static_cast<unsigned __int128>(row.count) * 36;
      const unsigned __int128 expected = static_cast<unsigned __int128>(throws) * k;
      // Unsigned, so the smaller is taken from the larger; the lost sign does not matter once
      // squared.
      const unsigned __int128 difference = observed > expected ? observed - expected : expected - observed;
      // k runs from 1 to 6, and each of these divides 60 without remainder.
      numerator += difference * difference * (60 / k);
    }
    // 36 throws that all show 7 give 13996800 / 77760 = 180.
    return static_cast<double>(numerator) / (2160.0 * static_cast<double>(throws));
  }
  double sum = 0;
  for (const SumRow& row : report.rows) sum += row.deviation * row.deviation / row.expected;
  return sum;
}
}  // namespace

StudyReport reportOf(const StudyNumbers& numbers) {
  StudyReport report;
  report.numbers = numbers;
  const auto throws = static_cast<double>(numbers.throws);
  for (int sum = 2; sum <= 12; ++sum) {
    // The rows start at sum 2 but the counts are indexed by the sum itself: 7 is in rows[5] and
    // counts[7].
    SumRow& row = report.rows[static_cast<size_t>(sum - 2)];
    row.sum = sum;
    row.count = numbers.counts[static_cast<size_t>(sum)];
    const auto count = static_cast<double>(row.count);
    row.probability = waysOf(sum) / 36.0;
    // The product before the division: exact for every count a study makes.
    row.expected = throws * waysOf(sum) / 36.0;
    row.deviation = count - row.expected;
    if (numbers.throws > 0) row.frequency = count / throws;
  }
  // Needs the filled rows, and a throw count above zero because pearson divides by it.
  if (numbers.throws > 0) {
    report.chiSquare = pearson(report);
    report.pValue = chiSquareUpperTail(*report.chiSquare);
  }
  return report;
}

namespace {
std::string optionalNumber(const std::optional<double>& value, const char* none) {
  return value ? shortestDouble(*value) : std::string(none);
}

// Leading zeros are kept, so 255 becomes 000000FF; eight digits and the terminator take 9 of the
// 12 bytes.
std::string hex8(uint32_t value) {
  char text[12];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
  return text;
}
}  // namespace

std::string studyJson(const StudyReport& report) {
  const StudyNumbers& numbers = report.numbers;
  std::string json = "  \"study\": {\n";
  json += "    \"throws\": " + std::to_string(numbers.throws) + ",\n";
  json += "    \"complete\": " + std::string(numbers.complete ? "true" : "false") + ",\n";
  json += "    \"counts\": {";
  // Sum 2 is the first row, so it alone goes without a separating comma.
  for (const SumRow& row : report.rows)
    json += (row.sum == 2 ? "\"" : ", \"") + std::to_string(row.sum) + "\": " + std::to_string(row.count);
  json += "},\n";
  json += "    \"seedTicks\": " + std::to_string(numbers.seedTicks) + ",\n";
  json += "    \"seed\": \"" + hex8(numbers.seed) + "\",\n";
  json += "    \"probabilities\": {";
  for (const SumRow& row : report.rows)
    json +=
        (row.sum == 2 ? "\"" : ", \"") + std::to_string(row.sum) + "\": " + shortestDouble(row.probability);
  json += "},\n";
  json += "    \"chiSquare\": " + optionalNumber(report.chiSquare, "null") + ",\n";
  json += "    \"degreesOfFreedom\": " + std::to_string(StudyReport::degreesOfFreedom) + ",\n";
  json += "    \"pValue\": " + optionalNumber(report.pValue, "null") + "\n";
  json += "  }";
  return json;
}

std::string countsCsvHeader() {
  // The column order must match what countsCsvRows joins: four fields in front, six for the row,
  // two at the back.
  return "study,seed_ticks,throws,complete,sum,count,frequency,probability,expected_count,deviation,chi_"
         "square,"
         "p_value\n";
}

std::string countsCsvRows(int studyNumber, const StudyReport& report) {
  const StudyNumbers& numbers = report.numbers;
  // The same for every row of the study.
  const std::string front = std::to_string(studyNumber) + "," + std::to_string(numbers.seedTicks) + "," +
                            std::to_string(numbers.throws) + "," + (numbers.complete ? "true" : "false") +
                            ",";
  const std::string back =
      optionalNumber(report.chiSquare, "") + "," + optionalNumber(report.pValue, "") + "\n";
  std::string rows;
  for (const SumRow& row : report.rows) {
    rows += front;
    rows += std::to_string(row.sum) + "," + std::to_string(row.count) + "," +
            optionalNumber(row.frequency, "") + "," + shortestDouble(row.probability) + "," +
            shortestDouble(row.expected) + "," + shortestDouble(row.deviation) + ",";
    rows += back;
  }
  return rows;
}
