#include "study/StudyNumbers.h"

#include "runtime/ProgramState.h"

namespace {
// The whole number a counter holds, read from its bits alone, so that no
// arithmetic runs and no fault can be noted. Counters are whole numbers
// from 0 to below 2^64.
uint64_t wholeOf(const Real& r) { return static_cast<uint64_t>(r.value); }
uint64_t wholeOf(const Working& w) {
  const Ext80 bits = w.bits();
  const int exponent = (bits.signExponent & 0x7FFF) - 16383;
  if (bits.significand == 0 || exponent < 0) return 0;
  if (exponent > 63) return UINT64_MAX;
  return bits.significand >> (63 - exponent);
}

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
  if (!study.throwsBegun) return std::nullopt;
  StudyNumbers numbers;
  numbers.seedTicks = study.seedTicks;
  numbers.seed = study.seed;
  numbers.complete = study.throwsEnded;
  numbers.throwCount = study.throwCount.value;
  if (study.wideCounters)
    readCounters(study.wideSumCounts, numbers);
  else
    readCounters(study.sumCounts, numbers);
  return numbers;
}
