#include "study/StudyNumbers.h"

#include "study/StudyState.h"

namespace {
// The whole number a counter holds, read from its bits alone, so that no
// arithmetic runs and no fault can be noted. Counters are whole numbers
// from 0 to below 2^128.
Count wholeOf(const Real& r) { return static_cast<Count>(r.value); }
Count wholeOf(const ExactCounter& c) { return c.value; }

template <typename Counter>
void readCounters(const std::array<Counter, 13>& counts, StudyNumbers& numbers) {
  numbers.throws = 0;
  for (size_t k = 2; k <= 12; ++k) {
    numbers.counts[k] = wholeOf(counts[k]);
    numbers.throws += numbers.counts[k];
  }
}
}  // namespace

std::optional<StudyNumbers> studyNumbers() {
  if (!studyVars.throwsBegun) return std::nullopt;
  StudyNumbers numbers;
  numbers.seedTicks = studyVars.seedTicks;
  numbers.seed = studyVars.seed;
  numbers.complete = studyVars.throwsEnded;
  numbers.throwCount = studyVars.throwCount.value;
  numbers.study = studyOfRun();
  if (studyVars.wideCounters)
    readCounters(studyVars.wideSumCounts, numbers);
  else
    readCounters(studyVars.sumCounts, numbers);
  return numbers;
}

uint64_t studyOfRun() { return studyState.studiesBegun; }
