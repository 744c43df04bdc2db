#include "study/Driver.h"

#include "input/KeyInput.h"
#include "runtime/ProgramState.h"
#include "screen/Printing.h"
#include "screen/TextScreen.h"
#include "study/Chart.h"
#include "study/Simulation.h"
#include "study/ThrowCount.h"

void runStudy() {
  initProgramState();
  resetProgram();
  for (;;) {
    showTitleScreen();
    readThrowCount();
    drawChartFrame();
    chooseBarScale();
    labelChart();
    runSimulation();
    drawExpectedBars();
    if (!askAgain()) break;
    resetProgram();
  }
  showClosingScreen();
  endProgram();
}

void showTitleScreen() {
  setTextMode(1);
  setWidth(40);
  setTextColors(10, 1, 1);
  hideKeyLine();
  clearScreen();
  moveCursor(10, 1);
  printText("Simulazione di N lanci di due dadi:");
  endLine();
  printText("studio delle uscite  (da 2 a 12)");
  endLine();
  endLine();
  endLine();
}

// True for another study, false to leave.
bool askAgain() {
  moveCursor(3, 1);
  printText("ancora (s/n)?");
  endLine();
  for (;;) {
    study.answerKey = pollKey();
    if (textEquals(study.answerKey, "")) continue;
    if (!textEquals(study.answerKey, "s") && !textEquals(study.answerKey, "n") &&
        !textEquals(study.answerKey, "S") && !textEquals(study.answerKey, "N"))
      continue;
    return textEquals(study.answerKey, "s") || textEquals(study.answerKey, "S");
  }
}

void showClosingScreen() {
  setTextMode();
  setWidth(80);
  setTextColors(15, 1, 1);
  clearScreen();
}

Program dicestudyProgram() {
  return Program{.run = [] { runStudy(); }};
}
