/*
 * Runs studies one after another until the user declines. The throw count is read before the bar
 * scale is chosen, and the scale before any bar is drawn; each further study starts from reset
 * variables.
 */
#include "study/Driver.h"

#include "input/KeyInput.h"
#include "screen/Printing.h"
#include "screen/TextScreen.h"
#include "study/Chart.h"
#include "study/Positions.h"
#include "study/Simulation.h"
#include "study/StudyState.h"
#include "study/ThrowCount.h"

void runStudy() {
  resetStudy();
  for (;;) {
    showTitleScreen();
    readThrowCount();
    drawChartFrame();
    chooseBarScale();
    labelChart();
    runSimulation();
    drawExpectedBars();
    if (!askAgain()) break;
    resetStudy();
  }
  showClosingScreen();
}

void showTitleScreen() {
  setTextMode(1, At::titleMode);
  // setTextMode kept the current width, so this makes the switch from 80 columns; on a 40-column
  // screen it does nothing.
  setWidth(40, At::titleWidth);
  setTextColors(10, 1, 1, At::titleColours);
  // Releases row 25 before the clear, which would otherwise leave it out.
  hideKeyLine();
  clearScreen();
  moveCursor(10, 1, At::titleCursor);
  printText("Simulazione di N lanci di due dadi:", At::titleFirstLine);
  endLine();
  printText("studio delle uscite  (da 2 a 12)", At::titleSecondLine);
  endLine();
  endLine();
  endLine();
}

// True for another study, false to leave.
bool askAgain() {
  moveCursor(3, 1, At::againCursor);
  printText("ancora (s/n)?", At::againPrompt);
  endLine();
  for (;;) {
    studyVars.answerKey = pollKey(At::againKey);
    // An empty text means no key yet, so the loop keeps polling; other keys are dropped without a
    // message.
    if (textEquals(studyVars.answerKey, "")) continue;
    if (!textEquals(studyVars.answerKey, "s") && !textEquals(studyVars.answerKey, "n") &&
        !textEquals(studyVars.answerKey, "S") && !textEquals(studyVars.answerKey, "N"))
      continue;
    return textEquals(studyVars.answerKey, "s") || textEquals(studyVars.answerKey, "S");
  }
}

void showClosingScreen() {
  // With no switch the mode is 0 or 2 by the current width; setWidth then turns 0 into 2.
  setTextMode(std::nullopt, At::closingMode);
  setWidth(80, At::closingWidth);
  setTextColors(15, 1, 1, At::closingColours);
  clearScreen();
}

Program dicestudyProgram() {
  return Program{.run = [] { runStudy(); }};
}
