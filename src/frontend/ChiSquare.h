#pragma once
#include <array>
#include <string>

#include "study/Count.h"

// Pearson's test of a study's counts against two fair dice, 10 degrees of
// freedom. The statistic is a ratio of whole numbers, computed exactly for
// every count below 2^128 and rounded once.
struct PearsonTest {
  // The exact statistic's nearest double.
  double statistic = 0;
  // The upper tail at the statistic: the chance that fair dice stray this
  // far or further. Its double is 0 where the tail lies below the doubles'
  // normal range; its text is then written from the exact statistic.
  double pValue = 0;
  std::string pValueText;
  // The lower tail, 1 - pValue, on its own: what shows how near to 1 the
  // p-value is where its double rounds to 1.
  double pValueComplement = 0;
  bool operator==(const PearsonTest&) const = default;
};

// The ways two dice make each sum 2 to 12, out of 36.
int waysOf(int sum);

// counts[2..12] add up to throws, which is at least 1.
PearsonTest pearsonTest(const std::array<Count, 13>& counts, Count throws);

// The tails of the chi-square distribution with 10 degrees of freedom, in
// double (Boost.Math).
double chiSquareUpperTail(double statistic);
double chiSquareLowerTail(double statistic);

// The upper tail at the statistic numerator / denominator (both whole,
// given in decimal digits), to 17 significant digits with its decimal
// exponent, whatever its size: "1.2345678901234567e-5000".
std::string chiSquareUpperTailText(const std::string& numerator, const std::string& denominator);
