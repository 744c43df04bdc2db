#include "frontend/CountsLog.h"

#include "frontend/StudyReport.h"
#include "study/StudyNumbers.h"

std::string CountsLog::header() { return countsCsvHeader(); }

std::string CountsLog::throwsEnded() {
  const auto numbers = studyNumbers();
  if (!numbers) return {};
  return countsCsvRows(++studies_, reportOf(*numbers));
}

std::string CountsLog::programEnding() {
  // A study whose throws ran to their end has its rows already.
  const auto numbers = studyNumbers();
  if (!numbers || numbers->complete) return {};
  return countsCsvRows(++studies_, reportOf(*numbers));
}
