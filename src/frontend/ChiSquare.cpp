#include "frontend/ChiSquare.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cfloat>
#include <cstdint>

#include "frontend/NumberFormat.h"
#include "frontend/WideCount.h"

namespace mp = boost::multiprecision;

int waysOf(int sum) { return sum <= 7 ? sum - 1 : 13 - sum; }

namespace {
constexpr int degreesOfFreedom = 10;

// In double throughout: promoted to long double, the web page (where it
// has 128 bits) and the native programs (80) would differ in the last bit.
using Policy = boost::math::policies::policy<boost::math::policies::promote_double<false>>;
const boost::math::chi_squared_distribution<double, Policy> distribution(degreesOfFreedom);

// Q(5, y) = e^-y (1 + y + y^2/2! + y^3/3! + y^4/4!) with y half the
// statistic: the upper tail for 10 degrees of freedom, taken in logarithms
// so that no exponent overflows. A statistic below 2^128 x 36 has at most
// 41 integer digits; 100 digits leave the mantissa more than 17.
std::string upperTailText(const Whole& numerator, const Whole& denominator) {
  using Float = mp::number<mp::cpp_bin_float<100>, mp::et_off>;
  const Float y = Float(numerator) / Float(denominator) / 2;
  Float term = 1;
  Float sum = 1;
  for (int i = 1; i < degreesOfFreedom / 2; ++i) {
    term *= y / i;
    sum += term;
  }
  const Float log10Tail = (log(sum) - y) / log(Float(10));
  const Float exponent = floor(log10Tail);
  // 10^16 to 10^17: the mantissa's 17 digits.
  Whole digits = round(pow(Float(10), log10Tail - exponent + 16)).convert_to<Whole>();
  Whole power = exponent.convert_to<Whole>();
  if (digits == Whole("100000000000000000")) {
    digits /= 10;
    ++power;
  }
  std::string text = digits.str();
  while (text.size() > 1 && text.back() == '0') text.pop_back();
  if (text.size() > 1) text.insert(1, ".");
  return text + "e" + power.str();
}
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
