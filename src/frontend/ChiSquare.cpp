#include "frontend/ChiSquare.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <cfloat>
#include <cstdint>

#include "frontend/NumberFormat.h"
#include "frontend/UpperTailText.h"
#include "frontend/WideCount.h"

int waysOf(int sum) { return sum <= 7 ? sum - 1 : 13 - sum; }

namespace {
constexpr int degreesOfFreedom = 10;

// In double throughout: promoted to long double, the web page (where it
// has 128 bits) and the native programs (80) would differ in the last bit.
using Policy = boost::math::policies::policy<boost::math::policies::promote_double<false>>;
const boost::math::chi_squared_distribution<double, Policy> distribution(degreesOfFreedom);

}  // namespace

double chiSquareUpperTail(double statistic) {
  return boost::math::cdf(boost::math::complement(distribution, statistic));
}

double chiSquareLowerTail(double statistic) { return boost::math::cdf(distribution, statistic); }

std::string chiSquareUpperTailText(const std::string& numerator, const std::string& denominator) {
  return upperTailText(Whole(numerator), Whole(denominator));
}

PearsonTest pearsonTest(const std::array<Count, 13>& counts, Count throws) {
  // The sum of (c - N k/36)^2 / (N k/36) is the sum of (36 c - N k)^2 (60/k)
  // over 2160 N, all whole: at most about 2^280 for counts below 2^128.
  const Whole n = wideOf(throws);
  Whole numerator = 0;
  for (int sum = 2; sum <= 12; ++sum) {
    const int ways = waysOf(sum);
    const Whole deviation = 36 * wideOf(counts[static_cast<size_t>(sum)]) - ways * n;
    numerator += deviation * deviation * (60 / ways);
  }
  const Whole denominator = 2160 * n;
  PearsonTest test;
  test.statistic = nearestDouble(numerator, denominator);
  test.pValue = chiSquareUpperTail(test.statistic);
  test.pValueComplement = chiSquareLowerTail(test.statistic);
  // Boost's upper tail can fall an ulp short of 1; 1 - p is the exact tail there.
  if (test.pValueComplement < 0x1p-30) test.pValue = 1 - test.pValueComplement;
  if (test.pValue >= DBL_MIN) {
    test.pValueText = shortestDouble(test.pValue);
  } else {
    test.pValue = 0;
    test.pValueText = upperTailText(numerator, denominator);
  }
  return test;
}
