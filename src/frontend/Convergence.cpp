#include "frontend/Convergence.h"

#include <cmath>
#include <cstdint>

#include "frontend/NumberFormat.h"
#include "frontend/WideCount.h"
#include "study/CycleCounts.h"

std::vector<Count> convergenceThrows(Count throws) {
  std::vector<Count> points;
  if (throws == 0) return points;
  // 10^38 is the last power of ten below 2^128; every step is checked
  // against throws before it is made, so nothing overflows.
  for (Count decade = 10;; decade *= 10) {
    for (const int step : {1, 2, 5}) {
      if (decade > (throws - 1) / static_cast<Count>(step)) {
        points.push_back(throws);
        return points;
      }
      points.push_back(decade * static_cast<Count>(step));
    }
  }
}

namespace {
// sqrt(numerator / denominator), both above 0, rounded once to the nearest
// double: the whole square root of the quotient scaled to 112 bits or more
// keeps 57 or more, its last set if anything was cut off, and the conversion to
// double rounds that as it would the exact root.
double nearestRoot(const Whole& numerator, const Whole& denominator) {
  int shift = static_cast<int>(msb(denominator)) - static_cast<int>(msb(numerator)) + 114;
  shift += shift & 1;  // even, so that the root's scale is whole
  Whole quotient;
  Whole remainder;
  scaledDivide(numerator, denominator, shift, quotient, remainder);
  Whole root = sqrt(quotient);
  if (remainder != 0 || root * root != quotient) root |= 1;
  // 57 or 58 bits.
  return std::ldexp(static_cast<double>(root.convert_to<uint64_t>()), -shift / 2);
}
}  // namespace

double largestDeviation(const std::array<Count, 13>& counts, Count throws, int& sum) {
  // (c - N k/36)^2 / (N (k/36) (1 - k/36)) = (36 c - N k)^2 / (N k (36 - k)):
  // compared across the sums as whole numbers, so the largest is exact.
  const Whole n = wideOf(throws);
  Whole best = -1;
  int bestWeight = 1;
  sum = 2;
  for (int s = 2; s <= 12; ++s) {
    const int ways = waysOf(s);
    const Whole deviation = 36 * wideOf(counts[static_cast<size_t>(s)]) - ways * n;
    const Whole square = deviation * deviation;
    const int weight = ways * (36 - ways);
    if (square * bestWeight > best * weight) {
      best = square;
      bestWeight = weight;
      sum = s;
    }
  }
  if (best == 0) return 0;
  return nearestRoot(best, n * bestWeight);
}

std::vector<ConvergencePoint> convergenceOf(const StudyNumbers& numbers) {
  std::vector<ConvergencePoint> points;
  for (const Count throws : convergenceThrows(numbers.throws)) {
    ConvergencePoint point;
    point.throws = throws;
    (void)countThrowsByCycle(numbers.seed, throws, point.counts.data());
    point.test = pearsonTest(point.counts, throws);
    point.largestDeviation = largestDeviation(point.counts, throws, point.largestDeviationSum);
    points.push_back(point);
  }
  return points;
}

std::string convergenceJson(const std::vector<ConvergencePoint>& points) {
  if (points.empty()) return "[]";
  std::string json = "[";
  for (const ConvergencePoint& point : points) {
    json += json.size() == 1 ? "\n" : ",\n";
    json += "      {\"throws\": " + decimalText(point.throws) +
            ", \"chiSquare\": " + shortestDouble(point.test.statistic) +
            ", \"pValue\": " + point.test.pValueText +
            ", \"pValueComplement\": " + shortestDouble(point.test.pValueComplement) +
            ", \"largestDeviation\": " + shortestDouble(point.largestDeviation) +
            ", \"largestDeviationSum\": " + std::to_string(point.largestDeviationSum) + "}";
  }
  return json + "\n    ]";
}

std::string convergenceCsvHeader() {
  std::string header =
      "study,seed_ticks,throws,chi_square,p_value,p_value_complement,largest_deviation,"
      "largest_deviation_sum";
  for (int sum = 2; sum <= 12; ++sum) header += ",count_" + std::to_string(sum);
  return header + "\n";
}

std::string convergenceCsvRows(int studyNumber, const StudyNumbers& numbers,
                               const std::vector<ConvergencePoint>& points) {
  const std::string front = std::to_string(studyNumber) + "," + std::to_string(numbers.seedTicks) + ",";
  std::string rows;
  for (const ConvergencePoint& point : points) {
    rows += front + decimalText(point.throws) + "," + shortestDouble(point.test.statistic) + "," +
            point.test.pValueText + "," + shortestDouble(point.test.pValueComplement) + "," +
            shortestDouble(point.largestDeviation) + "," + std::to_string(point.largestDeviationSum);
    for (size_t sum = 2; sum <= 12; ++sum) {
      rows += ',';
      rows += decimalText(point.counts[sum]);
    }
    rows += "\n";
  }
  return rows;
}
