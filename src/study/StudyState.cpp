/*
 * Defines the study's one record; its reset clears throwLoop's hooks too.
 */
#include "study/StudyState.h"

StudyState studyState;

void resetStudyState() { studyState = StudyState{}; }
