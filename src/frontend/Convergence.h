#pragma once
#include <array>
#include <string>
#include <vector>

#include "frontend/ChiSquare.h"
#include "study/StudyNumbers.h"

// A study's way to its end: its counts at log-spaced throw counts, each
// with Pearson's test and the largest deviation of a share from its odds,
// read back from the study's seed by the generator's cycle.
struct ConvergencePoint {
  Count throws = 0;
  std::array<Count, 13> counts{};
  PearsonTest test;
  // The largest |c - N p| / sqrt(N p (1 - p)) over the sums, in standard
  // errors (exact, rounded once), and the sum it is at (the lowest on a tie).
  double largestDeviation = 0;
  int largestDeviationSum = 0;
  bool operator==(const ConvergencePoint&) const = default;
};

// 10, 20, 50, 100, 200, 500, ... below `throws`, then `throws` itself;
// nothing for no throws.
std::vector<Count> convergenceThrows(Count throws);

// The largest deviation of counts[2..12] (adding up to throws, at least 1)
// in standard errors; `sum` is set to the sum it is at.
double largestDeviation(const std::array<Count, 13>& counts, Count throws, int& sum);

// The study's points: a few milliseconds whatever its count.
std::vector<ConvergencePoint> convergenceOf(const StudyNumbers& numbers);

// The "convergence" array of the snapshot's study, its lines indented by
// four spaces (the first line's not), with no line end after it.
std::string convergenceJson(const std::vector<ConvergencePoint>& points);

// The CSV of --convergence: its header, and a study's rows (one a point,
// each ending in a line end); studies are numbered from 1 in a run.
std::string convergenceCsvHeader();
std::string convergenceCsvRows(int studyNumber, const StudyNumbers& numbers,
                               const std::vector<ConvergencePoint>& points);
