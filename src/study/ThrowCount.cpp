#include "study/ThrowCount.h"

#include "input/NumberEntry.h"
#include "runtime/ProgramState.h"

void readThrowCount() {
  for (;;) {
    study.throwCount = inputNumber("Quanti lanci");
    statementEnd();
    bool tooFew = Working(1) > study.throwCount;
    statementEnd();
    if (!tooFew) return;
  }
}

void chooseBarScale() {
  bool below60 = Working(60) > study.throwCount;
  statementEnd();
  if (below60) {
    study.barScale = Working(6);
    statementEnd();
    return;
  }
  bool below120 = Working(120) > study.throwCount;
  statementEnd();
  if (below120) {
    study.barScale = Working(3);
    statementEnd();
    return;
  }
  study.barScale = Working(480) / study.throwCount;
  statementEnd();
}
