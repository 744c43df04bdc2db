#pragma once
#include <string>

#include "study/StudyNumbers.h"

// Which CSV: each study's eleven sums, or its way there (a row a point).
enum class StudyCsv { counts, convergence };

// The CSV of a run's studies: numbers them from 1 and gives each one's
// rows once, when its throws end or, for throws stopped by Break, a
// close or a signal, when the program ends.
class CountsLog {
 public:
  explicit CountsLog(StudyCsv kind = StudyCsv::counts) : kind_(kind) {}
  static std::string header(StudyCsv kind = StudyCsv::counts);
  // The rows of the study whose throws have just ended.
  std::string throwsEnded();
  // The rows of a study stopped in its throws; nothing otherwise.
  std::string programEnding();

 private:
  std::string rows(const StudyNumbers& numbers);
  StudyCsv kind_;
  int studies_ = 0;
};
