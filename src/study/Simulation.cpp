/*
 * Seeds the generator from the timer ticks, then makes every throw of the study, one dice pair at
 * a time or through runFastThrows. runSimulation picks Real or ExactCounter counters, and the
 * templates below run the same statements on either. Working values live in studyVars, and each
 * statement ends by giving its Site, the place an error report names.
 */
#include "study/Simulation.h"

#include "runtime/Machine.h"
#include "runtime/Numeric.h"
#include "runtime/RuntimeState.h"
#include "screen/GraphicsScreen.h"
#include "screen/Printing.h"
#include "screen/TextScreen.h"
#include "study/ExactCounter.h"
#include "study/FastSimulation.h"
#include "study/Positions.h"
#include "study/StudyState.h"

namespace {
// A counter's step by one: the statement's own arithmetic on a Real; an
// exact counter adds its one exactly (the loops' steps are all 1).
void addOne(Real& counter, const Working& one) { counter = one + counter; }
void addOne(ExactCounter& counter, const Working& /*one*/) { ++counter.value; }
void startAtOne(Real& counter) { counter = Working(1); }
void startAtOne(ExactCounter& counter) { counter.value = 1; }
void setTo(Real& counter, Count value) { counter = static_cast<float>(static_cast<uint64_t>(value)); }
void setTo(ExactCounter& counter, Count value) { counter.value = value; }

// One throw: the counter, two dice, and the bar of their sum painted again.
// Counter is Real for counts a Real holds exactly, ExactCounter beyond that.
template <typename Counter>
void throwDice(Counter& throwNumber, std::array<Counter, 13>& sumCounts) {
  moveCursor(counterRow, counterColumn, At::counterCursor);
  printNumber(throwNumber, At::counterNumber);
  endLine();
  statementEnd(At::counterEnd);
  // A draw of 0.5 gives floor(3) + 1, a die of 4. The first die must take the earlier draw, as the
  // lanes in ThrowCounts.cpp do, or the same seed gives other dice.
  studyVars.firstDie = Working(1) + floorOf(nextRandom() * Working(6));
  statementEnd(At::firstDieStored);
  studyVars.secondDie = Working(1) + floorOf(nextRandom() * Working(6));
  statementEnd(At::secondDieStored);
  studyVars.diceSum = studyVars.secondDie + studyVars.firstDie;
  statementEnd(At::diceSumStored);
  studyVars.sumLimit = Working(12);
  studyVars.sumStep = Working(1);
  studyVars.sumIndex = Working(2);
  statementEnd(At::sumLoopStart);
  // Dice of 3 and 4 match only when sumIndex is 7, yet the loop runs on through 12 and leaves
  // sumIndex at 13.
  for (;;) {
    bool more = studyVars.sumLimit >= studyVars.sumIndex;
    statementEnd(At::sumLoopTest);
    if (!more) break;
    bool match = studyVars.sumIndex == studyVars.diceSum;
    statementEnd(At::sumMatchTest);
    if (match) {
      int16_t k = roundToInt16(studyVars.sumIndex);
      addOne(sumCounts[static_cast<size_t>(k)], Working(1));
      statementEnd(At::sumCountStored);
      studyVars.barHeight = studyVars.barScale * sumCounts[static_cast<size_t>(k)];
      statementEnd(At::barHeightStored);
      fillBox(studyVars.sumIndex, Working(0), studyVars.sumIndex + Working(0.5), studyVars.barHeight, 2,
              At::frequencyBar);
      statementEnd(At::frequencyBarEnd);
    }
    studyVars.sumIndex = studyVars.sumStep + studyVars.sumIndex;
    statementEnd(At::sumLoopStep);
  }
}

template <typename Counter>
void throwLoop(Counter& throwNumber, std::array<Counter, 13>& sumCounts) {
  studyVars.throwLimit = studyVars.throwCount;
  studyVars.throwStep = Working(1);
  startAtOne(throwNumber);
  statementEnd(At::throwLoopStart);
  // Overwrites the start just made, and must come before either loop reads the counter, the counts
  // or the seed.
  if (const auto& resume = throwLoopSettings.resumeAt) {
    setTo(throwNumber, resume->throwNumber);
    for (size_t k = 0; k < 13; ++k) setTo(sumCounts[k], resume->sumCounts[k]);
    randomSeed = resume->seed;
  }
  // Normally returns with throwNumber past the limit, so the loop below ends at its first test; if
  // it returns at once, that loop makes the throws.
  if (throwLoopSettings.fast) runFastThrows(throwNumber, sumCounts);
  for (;;) {
    // A limit of 3 makes throws 1, 2 and 3 and leaves throwNumber at 4.
    bool over = studyVars.throwLimit < throwNumber;
    statementEnd(At::throwLoopTest);
    if (over) return;
    throwDice(throwNumber, sumCounts);
    addOne(throwNumber, studyVars.throwStep);
    statementEnd(At::throwLoopStep);
    if (throwLoopSettings.afterThrow) throwLoopSettings.afterThrow();
  }
}
}  // namespace

void runSimulation() {
  const uint32_t ticks = timerTicks();
  seedFromValue(secondsAtTicks(ticks));
  statementEnd(At::seedStored);
  studyVars.seedTicks = ticks;
  studyVars.seed = randomSeed;
  // In a float 16777216 + 1 rounds back to 16777216, so a Real counter would stick there and never
  // pass its limit.
  bool exact = studyVars.throwCount < Working(throwLoopSettings.wideFrom);
  statementEnd(At::exactCountTest);
  studyVars.wideCounters = !exact;
  // Set after the seed and the choice of counters, because studyNumbers reads those once this is
  // true.
  studyVars.throwsBegun = true;
  if (exact) {
    throwLoop(studyVars.throwNumber, studyVars.sumCounts);
  } else {
    throwLoop(studyVars.wideThrowNumber, studyVars.wideSumCounts);
    // A count past 2^24 rounds as the Real the chart's second title reads.
    for (size_t k = 0; k < 13; ++k) studyVars.sumCounts[k] = Working(studyVars.wideSumCounts[k]);
  }
  // A RunExit thrown during the throws skips this, so studyNumbers reports the study as not
  // complete.
  studyVars.throwsEnded = true;
  machine().host.throwsEnded();
}
