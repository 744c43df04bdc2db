/*
 * Asks for the number of throws until the answer is at least 1, then derives the chart's height
 * per throw from it, so the count has to be read before the scale is chosen.
 */
#include "study/ThrowCount.h"

#include "input/NumberEntry.h"
#include "study/Positions.h"
#include "study/StudyState.h"

void readThrowCount() {
  for (;;) {
    studyVars.throwCount = inputNumber("Quanti lanci", At::throwCountEntry);
    statementEnd(At::throwCountStored);
    bool tooFew = Working(1) > studyVars.throwCount;
    statementEnd(At::throwCountTooFew);
    if (!tooFew) return;
  }
}

void chooseBarScale() {
  bool below60 = Working(60) > studyVars.throwCount;
  statementEnd(At::barScaleBelow60);
  if (below60) {
    studyVars.barScale = Working(6);
    statementEnd(At::barScaleOf6);
    return;
  }
  bool below120 = Working(120) > studyVars.throwCount;
  statementEnd(At::barScaleBelow120);
  if (below120) {
    studyVars.barScale = Working(3);
    statementEnd(At::barScaleOf3);
    return;
  }
  // Reached only from 120 throws up, where 120 gives 480 / 120 = 4.
  studyVars.barScale = Working(480) / studyVars.throwCount;
  statementEnd(At::barScaleDivided);
}
