/*
 * Works out a study's statistics from its counts and writes them as JSON or CSV. reportOf fills
 * the eleven rows and the chi-square test, and finishedReportOf adds the convergence points on
 * top. The writers only format a finished StudyReport, so both formats show the same numbers.
 * Values that do not exist yet stay empty optionals, which become null in the JSON and empty
 * fields in the CSV.
 */
#include "frontend/StudyReport.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "frontend/NumberFormat.h"
#include "frontend/WideCount.h"

namespace {
// count - value exactly, then rounded: for a count below 2^53 what the
// double subtraction gives.
double countLess(Count count, double value) {
  int exponent = 0;
  // frexp gives a fraction from 0.5 up to 1, and 53 more binary places make it whole without loss,
  // as a double has 53 significant bits. For 2.5 that is 0.625 x 2^53, with the exponent going
  // from 2 to -51.
  const auto significand = static_cast<int64_t>(std::ldexp(std::frexp(value, &exponent), 53));
  exponent -= 53;  // value = significand x 2^exponent, exactly
  // Values from 2^52 up are whole numbers, so nothing needs scaling.
  if (exponent >= 0) return nearestDouble(wideOf(count) - (Whole(significand) << exponent), 1);
  // Both sides are scaled up to stay whole: 3 less 2.5 becomes 3 x 2^51 - 2.5 x 2^51 over 2^51,
  // which is 0.5.
  const Whole scale = Whole(1) << -exponent;
  return nearestDouble(wideOf(count) * scale - significand, scale);
}
}  // namespace

StudyReport reportOf(const StudyNumbers& numbers) {
  StudyReport report;
  report.numbers = numbers;
  const Whole throws = wideOf(numbers.throws);
  for (int sum = 2; sum <= 12; ++sum) {
    // Rows start at sum 2 while counts are indexed by the sum itself: sum 7 is rows[5] but
    // counts[7].
    SumRow& row = report.rows[static_cast<size_t>(sum - 2)];
    row.sum = sum;
    row.count = numbers.counts[static_cast<size_t>(sum)];
    row.probability = waysOf(sum) / 36.0;
    // Multiplied before dividing, so there is one rounding only: 36000 throws with 6 ways give
    // 216000 / 36 = 6000.
    row.expected = nearestDouble(throws * waysOf(sum), 36);
    row.deviation = countLess(row.count, row.expected);
    // nearestDouble needs a denominator above 0, so before the first throw the frequency stays
    // empty.
    if (numbers.throws > 0) row.frequency = nearestDouble(wideOf(row.count), throws);
  }
  if (numbers.throws > 0) report.chiSquare = pearsonTest(numbers.counts, numbers.throws);
  return report;
}

StudyReport finishedReportOf(const StudyNumbers& numbers) {
  StudyReport report = reportOf(numbers);
  report.convergence = convergenceOf(numbers);
  return report;
}

namespace {
std::string hex8(uint32_t value) {
  // Eight digits and the closing zero fit: 0x1A2B gives 00001A2B.
  char text[12];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
  return text;
}
}  // namespace

std::string studyJson(const StudyReport& report) {
  const StudyNumbers& numbers = report.numbers;
  const std::optional<PearsonTest>& test = report.chiSquare;
  std::string json = "  \"study\": {\n";
  json += "    \"throws\": " + decimalText(numbers.throws) + ",\n";
  json += "    \"complete\": " + std::string(numbers.complete ? "true" : "false") + ",\n";
  json += "    \"counts\": {";
  for (const SumRow& row : report.rows)
    json += (row.sum == 2 ? "\"" : ", \"") + std::to_string(row.sum) + "\": " + decimalText(row.count);
  json += "},\n";
  json += "    \"seedTicks\": " + std::to_string(numbers.seedTicks) + ",\n";
  // Quoted, since JSON has no hexadecimal numbers; seedTicks above is a plain number.
  json += "    \"seed\": \"" + hex8(numbers.seed) + "\",\n";
  json += "    \"probabilities\": {";
  for (const SumRow& row : report.rows)
    json +=
        (row.sum == 2 ? "\"" : ", \"") + std::to_string(row.sum) + "\": " + shortestDouble(row.probability);
  json += "},\n";
  // A member added later, between two lines, so that every other line of
  // the study stays as it was.
  json +=
      "    \"convergence\": " + (report.convergence ? convergenceJson(*report.convergence) : "null") + ",\n";
  json += "    \"chiSquare\": " + (test ? shortestDouble(test->statistic) : "null") + ",\n";
  json += "    \"degreesOfFreedom\": " + std::to_string(StudyReport::degreesOfFreedom) + ",\n";
  // The p-value goes in as the test's own text, unquoted, so pValueText must itself be a valid
  // JSON number.
  json += "    \"pValue\": " + (test ? test->pValueText : "null") + ",\n";
  json += "    \"pValueComplement\": " + (test ? shortestDouble(test->pValueComplement) : "null") + "\n";
  json += "  }";
  return json;
}

// The thirteen names must keep the order in which countsCsvRows joins its fields: four in front,
// six of the row, three at the back.
std::string countsCsvHeader() {
  return "study,seed_ticks,throws,complete,sum,count,frequency,probability,expected_count,deviation,chi_"
         "square,p_value,p_value_complement\n";
}

std::string countsCsvRows(int studyNumber, const StudyReport& report) {
  const StudyNumbers& numbers = report.numbers;
  const std::optional<PearsonTest>& test = report.chiSquare;
  // The same for every row of the study.
  const std::string front = std::to_string(studyNumber) + "," + std::to_string(numbers.seedTicks) + "," +
                            decimalText(numbers.throws) + "," + (numbers.complete ? "true" : "false") + ",";
  // The row's part ends in a comma, so two more commas leave exactly three empty fields when there
  // is no test.
  const std::string back = test ? shortestDouble(test->statistic) + "," + test->pValueText + "," +
                                      shortestDouble(test->pValueComplement) + "\n"
                                : ",,\n";
  std::string rows;
  for (const SumRow& row : report.rows) {
    rows += front;
    rows += std::to_string(row.sum) + "," + decimalText(row.count) + "," +
            (row.frequency ? shortestDouble(*row.frequency) : "") + "," + shortestDouble(row.probability) +
            "," + shortestDouble(row.expected) + "," + shortestDouble(row.deviation) + ",";
    rows += back;
  }
  return rows;
}
