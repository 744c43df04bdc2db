#include "study/StudyState.h"

StudyState study;

void clearStudyState() {
  study.throwCount = 0.0F;
  study.barScale = 0.0F;
  study.labelSpacing = 0.0F;
  study.sumIndex = 0.0F;
  study.throwNumber = 0.0F;
  study.firstDie = 0.0F;
  study.secondDie = 0.0F;
  study.diceSum = 0.0F;
  study.barHeight = 0.0F;
  for (auto& count : study.sumCounts) count = 0.0F;
  study.answerKey = Text();
  study.sumLimit = 0.0F;
  study.sumStep = 0.0F;
  study.throwLimit = 0.0F;
  study.throwStep = 0.0F;
  study.wideThrowNumber = Working(0);
  for (auto& count : study.wideSumCounts) count = Working(0);
}
