#include "study/Simulation.h"

#include "runtime/Machine.h"
#include "runtime/Numeric.h"
#include "runtime/ProgramState.h"
#include "screen/GraphicsScreen.h"
#include "screen/Printing.h"
#include "screen/TextScreen.h"
#include "study/FastSimulation.h"
#include "study/Positions.h"

namespace {
// One throw: the counter, two dice, and the bar of their sum painted again.
// Counter is Real for counts a Real holds exactly, Working beyond that.
template <typename Counter>
void throwDice(Counter& throwNumber, std::array<Counter, 13>& sumCounts) {
  moveCursor(7, 35, At::counterCursor);
  printNumber(throwNumber, At::counterNumber);
  endLine();
  statementEnd(At::counterEnd);
  study.firstDie = Working(1) + floorOf(nextRandom() * Working(6));
  statementEnd(At::firstDieStored);
  study.secondDie = Working(1) + floorOf(nextRandom() * Working(6));
  statementEnd(At::secondDieStored);
  study.diceSum = study.secondDie + study.firstDie;
  statementEnd(At::diceSumStored);
  study.sumLimit = Working(12);
  study.sumStep = Working(1);
  study.sumIndex = Working(2);
  statementEnd(At::sumLoopStart);
  for (;;) {
    bool more = study.sumLimit >= study.sumIndex;
    statementEnd(At::sumLoopTest);
    if (!more) break;
    bool match = study.sumIndex == study.diceSum;
    statementEnd(At::sumMatchTest);
    if (match) {
      int16_t k = roundToInt16(study.sumIndex);
      sumCounts[static_cast<size_t>(k)] = Working(1) + sumCounts[static_cast<size_t>(k)];
      statementEnd(At::sumCountStored);
      study.barHeight = study.barScale * sumCounts[static_cast<size_t>(k)];
      statementEnd(At::barHeightStored);
      fillBox(study.sumIndex, Working(0), study.sumIndex + Working(0.5), study.barHeight, 2,
              At::frequencyBar);
      statementEnd(At::frequencyBarEnd);
    }
    study.sumIndex = study.sumStep + study.sumIndex;
    statementEnd(At::sumLoopStep);
  }
}

template <typename Counter>
void throwLoop(Counter& throwNumber, std::array<Counter, 13>& sumCounts) {
  study.throwLimit = study.throwCount;
  study.throwStep = Working(1);
  throwNumber = Working(1);
  statementEnd(At::throwLoopStart);
  if (throwLoopSettings.fast) runFastThrows(throwNumber, sumCounts);
  for (;;) {
    bool over = study.throwLimit < throwNumber;
    statementEnd(At::throwLoopTest);
    if (over) return;
    throwDice(throwNumber, sumCounts);
    throwNumber = study.throwStep + throwNumber;
    statementEnd(At::throwLoopStep);
    if (throwLoopSettings.afterThrow != nullptr) throwLoopSettings.afterThrow();
  }
}
}  // namespace

void runSimulation() {
  const uint32_t ticks = timerTicks();
  seedFromValue(secondsAtTicks(ticks));
  statementEnd(At::seedStored);
  study.seedTicks = ticks;
  study.seed = randomSeed;
  bool exact = study.throwCount < Working(throwLoopSettings.wideFrom);
  statementEnd(At::exactCountTest);
  study.wideCounters = !exact;
  study.throwsBegun = true;
  if (exact) {
    throwLoop(study.throwNumber, study.sumCounts);
  } else {
    throwLoop(study.wideThrowNumber, study.wideSumCounts);
    for (size_t k = 0; k < 13; ++k) study.sumCounts[k] = study.wideSumCounts[k];
  }
  study.throwsEnded = true;
  machine().host.throwsEnded();
}
