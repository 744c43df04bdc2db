#include "study/ThrowCount.h"

#include "input/NumberEntry.h"
#include "runtime/ProgramState.h"
#include "study/Positions.h"

void readThrowCount() {
  for (;;) {
    study.throwCount = inputNumber("Quanti lanci", At::throwCountEntry);
    statementEnd(At::throwCountStored);
    bool tooFew = Working(1) > study.throwCount;
    statementEnd(At::throwCountTooFew);
    if (!tooFew) return;
  }
}

void chooseBarScale() {
  bool below60 = Working(60) > study.throwCount;
  statementEnd(At::barScaleBelow60);
  if (below60) {
    study.barScale = Working(6);
    statementEnd(At::barScaleOf6);
    return;
  }
  bool below120 = Working(120) > study.throwCount;
  statementEnd(At::barScaleBelow120);
  if (below120) {
    study.barScale = Working(3);
    statementEnd(At::barScaleOf3);
    return;
  }
  study.barScale = Working(480) / study.throwCount;
  statementEnd(At::barScaleDivided);
}
