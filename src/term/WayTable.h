#pragma once
#include <string>
#include <vector>

#include "frontend/Convergence.h"
#include "study/StudyNumbers.h"

// A study's way to its end as the terminal's table: a title, two header
// rows and a row a point, each number as --convergence writes it (the
// throws with all their digits, chi-square and the largest deviation in
// their shortest exact form, the p-value as the study gives it).
struct WayTable {
  std::string title;
  std::vector<std::string> header;  // two rows
  std::vector<std::string> rows;    // one a point, the study's end last
  int width = 0;                    // of the widest line
};

// Two blanks between the columns where that fits in `columns`, else one.
WayTable wayTable(const StudyNumbers& numbers, const std::vector<ConvergencePoint>& points, int columns);
