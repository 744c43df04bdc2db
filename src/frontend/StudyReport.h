#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "frontend/ChiSquare.h"
#include "frontend/Convergence.h"
#include "study/StudyNumbers.h"

// A study's numbers against the exact probabilities of two fair dice: each
// sum's count, frequency and deviation from its expected count, and
// Pearson's chi-square with its p-value (10 degrees of freedom). The counts
// are exact; each other number is its exact value rounded once to a double.
struct SumRow {
  int sum = 0;
  Count count = 0;
  // Of the throws made; none before the first throw.
  std::optional<double> frequency;
  double probability = 0;  // ways / 36
  double expected = 0;     // throws x probability
  double deviation = 0;    // count - expected, the expected count as rounded
};

struct StudyReport {
  StudyNumbers numbers;
  std::array<SumRow, 11> rows{};
  // None before the first throw, when no count is expected.
  std::optional<PearsonTest> chiSquare;
  // The way there, once the throws are over (run to their count, or
  // stopped): none while they run.
  std::optional<std::vector<ConvergencePoint>> convergence;
  static constexpr int degreesOfFreedom = 10;
};

StudyReport reportOf(const StudyNumbers& numbers);
// The same with the way there, for a study whose throws are over.
StudyReport finishedReportOf(const StudyNumbers& numbers);

// The "study" member of a snapshot's JSON, indented by two spaces, with no
// line end after its closing brace. Counts are written with all their
// digits, as JSON numbers.
std::string studyJson(const StudyReport& report);

// The CSV's header line and a study's eleven rows, each ending in a line
// end; studies are numbered from 1 in a run.
std::string countsCsvHeader();
std::string countsCsvRows(int studyNumber, const StudyReport& report);
