#include "frontend/CountsLog.h"

#include "frontend/StudyReport.h"

std::string CountsLog::header() { return countsCsvHeader(); }

std::string CountsLog::throwsEnded(const std::optional<StudyNumbers>& numbers) {
  if (!numbers) return {};
  return countsCsvRows(++studies_, reportOf(*numbers));
}

std::string CountsLog::programEnding(const std::optional<StudyNumbers>& numbers) {
  // A study whose throws ran to their end has its rows already.
  if (!numbers || numbers->complete) return {};
  return countsCsvRows(++studies_, reportOf(*numbers));
}
