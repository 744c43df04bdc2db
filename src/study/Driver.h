#pragma once
#include "study/Lifecycle.h"

// The study from its first reset to its end; the phases of the other study
// files run in the order it calls them.
void runStudy();
void showTitleScreen();
// True for another study, false to leave.
bool askAgain();
void showClosingScreen();

// What startUp runs: the study with its state.
Program dicestudyProgram();
