#include "study/Simulation.h"

#include "runtime/Numeric.h"
#include "runtime/ProgramState.h"
#include "screen/GraphicsScreen.h"
#include "screen/Printing.h"
#include "screen/TextScreen.h"
#include "study/FastSimulation.h"

namespace {
// One throw: the counter, two dice, and the bar of their sum painted again.
// Counter is Real for counts a Real holds exactly, Working beyond that.
template <typename Counter>
void throwDice(Counter& throwNumber, std::array<Counter, 13>& sumCounts) {
  moveCursor(7, 35);
  printNumber(throwNumber);
  endLine();
  statementEnd();
  study.firstDie = Working(1) + floorOf(nextRandom() * Working(6));
  statementEnd();
  study.secondDie = Working(1) + floorOf(nextRandom() * Working(6));
  statementEnd();
  study.diceSum = study.secondDie + study.firstDie;
  statementEnd();
  study.sumLimit = Working(12);
  study.sumStep = Working(1);
  study.sumIndex = Working(2);
  statementEnd();
  for (;;) {
    bool more = study.sumLimit >= study.sumIndex;
    statementEnd();
    if (!more) break;
    bool match = study.sumIndex == study.diceSum;
    statementEnd();
    if (match) {
      int16_t k = roundToInt16(study.sumIndex);
      sumCounts[static_cast<size_t>(k)] = Working(1) + sumCounts[static_cast<size_t>(k)];
      statementEnd();
      study.barHeight = study.barScale * sumCounts[static_cast<size_t>(k)];
      statementEnd();
      fillBox(study.sumIndex, Working(0), study.sumIndex + Working(0.5), study.barHeight, 2);
      statementEnd();
    }
    study.sumIndex = study.sumStep + study.sumIndex;
    statementEnd();
  }
}

template <typename Counter>
void throwLoop(Counter& throwNumber, std::array<Counter, 13>& sumCounts) {
  study.throwLimit = study.throwCount;
  study.throwStep = Working(1);
  throwNumber = Working(1);
  statementEnd();
  if (throwLoopSettings.fast) runFastThrows(throwNumber, sumCounts);
  for (;;) {
    bool over = study.throwLimit < throwNumber;
    statementEnd();
    if (over) return;
    throwDice(throwNumber, sumCounts);
    throwNumber = study.throwStep + throwNumber;
    statementEnd();
    if (throwLoopSettings.afterThrow != nullptr) throwLoopSettings.afterThrow();
  }
}
}  // namespace

void runSimulation() {
  seedFromValue(timerSeconds());
  statementEnd();
  bool exact = study.throwCount < Working(16777216);
  statementEnd();
  if (exact) {
    throwLoop(study.throwNumber, study.sumCounts);
  } else {
    throwLoop(study.wideThrowNumber, study.wideSumCounts);
    for (size_t k = 0; k < 13; ++k) study.sumCounts[k] = study.wideSumCounts[k];
  }
}
