/*
 * Turns a study's numbers into CSV rows when its throws end or the program does, the kind chosen
 * at construction deciding the columns.
 */
#include "frontend/CountsLog.h"

#include "frontend/Convergence.h"
#include "frontend/StudyReport.h"

std::string CountsLog::header(StudyCsv kind) {
  return kind == StudyCsv::counts ? countsCsvHeader() : convergenceCsvHeader();
}

std::string CountsLog::rows(const StudyNumbers& numbers) {
  // The count goes up only when rows are made, so a study without numbers takes none.
  if (kind_ == StudyCsv::counts) return countsCsvRows(++studies_, reportOf(numbers));
  return convergenceCsvRows(++studies_, numbers, convergenceOf(numbers));
}

std::string CountsLog::throwsEnded() {
  const auto numbers = studyNumbers();
  if (!numbers) return {};
  return rows(*numbers);
}

std::string CountsLog::programEnding() {
  // A study whose throws ran to their end has its rows already.
  const auto numbers = studyNumbers();
  if (!numbers || numbers->complete) return {};
  return rows(*numbers);
}
