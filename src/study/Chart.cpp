/*
 * Draws the chart around the simulated bars, in world coordinates where x is the dice sum and y
 * the scaled frequency. The frame sets the window that later drawing relies on, and the expected
 * bars also need the throw count and bar scale. The loops keep their limit, step and index in
 * studyVars, and statementEnd follows the steps so that arithmetic faults are reported at their
 * own site.
 */
#include "study/Chart.h"

#include "runtime/Numeric.h"
#include "screen/GraphicsScreen.h"
#include "screen/Printing.h"
#include "screen/TextScreen.h"
#include "study/Positions.h"
#include "study/StudyState.h"

void drawChartFrame() {
  clearScreen();
  setGraphicsMode(At::chartMode);
  setBackgroundAndPalette(0, 9, std::nullopt, At::chartColours);
  // The 13 units across give each sum from 2 to 12 a slot; the 10 below zero leave room for the
  // labels.
  setWorldWindow(Working(1), Working(-10), Working(14), Working(100), At::chartWindow);
  statementEnd(At::chartWindowEnd);
  drawLine(Working(1), Working(0), Working(14), Working(0), std::nullopt, At::chartAxis);
  statementEnd(At::chartAxisEnd);
}

void labelChart() {
  // 320 / 13 is about 24.6, so a slot counts as 25 pixels.
  studyVars.labelSpacing = Working(roundToInt16(Working(320) / Working(13)));
  statementEnd(At::labelSpacingStored);
  studyVars.sumLimit = Working(12);
  studyVars.sumStep = Working(1);
  studyVars.sumIndex = Working(2);
  statementEnd(At::labelLoopStart);
  for (;;) {
    bool more = studyVars.sumLimit >= studyVars.sumIndex;
    statementEnd(At::labelLoopTest);
    if (!more) break;
    // Pixels to 8-pixel text columns: sum 2 gives 25 / 8, column 3, and sum 12 gives 275 / 8,
    // column 34.
    int column = roundToInt16((studyVars.sumIndex - Working(1)) * studyVars.labelSpacing / Working(8));
    moveCursor(24, column, At::labelCursor);
    statementEnd(At::labelCursorEnd);
    printNumber(studyVars.sumIndex, At::labelNumber);
    statementEnd(At::labelNumberEnd);
    studyVars.sumIndex = studyVars.sumStep + studyVars.sumIndex;
    statementEnd(At::labelLoopStep);
  }
  moveCursor(1, 1, At::frequencyTitleCursor);
  printText("Distribuzione delle frequenze", At::frequencyTitle);
  fillBox(Working(12), Working(96), Working(13), Working(99), 2, At::frequencyLegend);
  statementEnd(At::frequencyLegendEnd);
}

namespace {
// One counted loop of expected bars: ways(s) is s - 1 or 13 - s.
template <typename Ways>
void expectedBarsFrom(int first, int last, Ways ways) {
  studyVars.sumLimit = Working(last);
  studyVars.sumStep = Working(1);
  studyVars.sumIndex = Working(first);
  statementEnd(At::expectedLoopStart);
  for (;;) {
    bool more = studyVars.sumLimit >= studyVars.sumIndex;
    statementEnd(At::expectedLoopTest);
    if (!more) break;
    Real left;
    // The expected bar fills the slot's third quarter boundary onwards, from sum + 0.5 to sum + 1,
    // beside the measured bar that ends at sum + 0.5.
    left = studyVars.sumIndex + Working(0.5);
    fillBox(left, Working(0), studyVars.sumIndex + Working(1),
            studyVars.throwCount * ways() / Working(36) * studyVars.barScale, 1, At::expectedBar);
    statementEnd(At::expectedBarEnd);
    studyVars.sumIndex = studyVars.sumStep + studyVars.sumIndex;
    statementEnd(At::expectedLoopStep);
  }
}
}  // namespace

void drawExpectedBars() {
  moveCursor(2, 1, At::probabilityTitleCursor);
  printText("distribuzione delle probabilit\x85", At::probabilityTitle);
  endLine();
  fillBox(Working(12), Working(92), Working(13), Working(95), 1, At::probabilityLegend);
  statementEnd(At::probabilityLegendEnd);
  // The ways to throw a sum rise from 1 at 2 to 6 at 7, then fall from 5 at 8 to 1 at 12: 21 + 15
  // = 36, the divisor of the height.
  expectedBarsFrom(2, 7, [] { return studyVars.sumIndex - Working(1); });
  expectedBarsFrom(8, 12, [] { return Working(13) - studyVars.sumIndex; });
}
