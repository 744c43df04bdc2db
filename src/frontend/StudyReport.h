#pragma once
#include <array>
#include <optional>
#include <string>

#include "study/StudyNumbers.h"

// A study's numbers against the exact probabilities of two fair dice: each
// sum's count, frequency and deviation from its expected count, and
// Pearson's chi-square with its upper-tail p-value (10 degrees of freedom).
struct SumRow {
  int sum = 0;
  uint64_t count = 0;
  // Of the throws made; none before the first throw.
  std::optional<double> frequency;
  double probability = 0;  // ways / 36
  double expected = 0;     // throws x probability
  double deviation = 0;    // count - expected
};

struct StudyReport {
  StudyNumbers numbers;
  std::array<SumRow, 11> rows{};
  // None before the first throw, when no count is expected.
  std::optional<double> chiSquare;
  std::optional<double> pValue;
  static constexpr int degreesOfFreedom = 10;
};

// The ways two dice make each sum 2 to 12, out of 36.
int waysOf(int sum);
StudyReport reportOf(const StudyNumbers& numbers);

// The upper tail of the chi-square distribution with 10 degrees of freedom.
double chiSquareUpperTail(double statistic);

// The "study" member of a snapshot's JSON, indented by two spaces, with no
// line end after its closing brace.
std::string studyJson(const StudyReport& report);

// The CSV's header line and a study's eleven rows, each ending in a line
// end; studies are numbered from 1 in a run.
std::string countsCsvHeader();
std::string countsCsvRows(int studyNumber, const StudyReport& report);
