#pragma once
#include <array>

#include "runtime/Text.h"
#include "runtime/Working.h"

// Every variable of the study; all 0 and empty after each reset.
struct StudyState {
  Real throwCount;
  Real barScale;
  Real labelSpacing;
  Real sumIndex;
  Real throwNumber;
  Real firstDie;
  Real secondDie;
  Real diceSum;
  Real barHeight;
  std::array<Real, 13> sumCounts{};
  Text answerKey;
  // Limits and steps of the counted loops, taken when each loop starts.
  Real sumLimit;
  Real sumStep;
  Real throwLimit;
  Real throwStep;
  // From 16777216 throws on a Real can no longer count by one; these count
  // exactly in the working format instead.
  Working wideThrowNumber;
  std::array<Working, 13> wideSumCounts{};
};

extern StudyState study;

void clearStudyState();
