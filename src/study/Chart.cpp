#include "study/Chart.h"

#include "runtime/Numeric.h"
#include "runtime/ProgramState.h"
#include "screen/GraphicsScreen.h"
#include "screen/Printing.h"
#include "screen/TextScreen.h"
#include "study/Positions.h"

void drawChartFrame() {
  clearScreen();
  setGraphicsMode(At::chartMode);
  setBackgroundAndPalette(0, 9, std::nullopt, At::chartColours);
  setWorldWindow(Working(1), Working(-10), Working(14), Working(100), At::chartWindow);
  statementEnd(At::chartWindowEnd);
  drawLine(Working(1), Working(0), Working(14), Working(0), std::nullopt, At::chartAxis);
  statementEnd(At::chartAxisEnd);
}

void labelChart() {
  study.labelSpacing = Working(roundToInt16(Working(320) / Working(13)));
  statementEnd(At::labelSpacingStored);
  study.sumLimit = Working(12);
  study.sumStep = Working(1);
  study.sumIndex = Working(2);
  statementEnd(At::labelLoopStart);
  for (;;) {
    bool more = study.sumLimit >= study.sumIndex;
    statementEnd(At::labelLoopTest);
    if (!more) break;
    int column = roundToInt16((study.sumIndex - Working(1)) * study.labelSpacing / Working(8));
    moveCursor(24, column, At::labelCursor);
    statementEnd(At::labelCursorEnd);
    printNumber(study.sumIndex, At::labelNumber);
    statementEnd(At::labelNumberEnd);
    study.sumIndex = study.sumStep + study.sumIndex;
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
  study.sumLimit = Working(last);
  study.sumStep = Working(1);
  study.sumIndex = Working(first);
  statementEnd(At::expectedLoopStart);
  for (;;) {
    bool more = study.sumLimit >= study.sumIndex;
    statementEnd(At::expectedLoopTest);
    if (!more) break;
    Real left;
    left = study.sumIndex + Working(0.5);
    fillBox(left, Working(0), study.sumIndex + Working(1),
            study.throwCount * ways() / Working(36) * study.barScale, 1, At::expectedBar);
    statementEnd(At::expectedBarEnd);
    study.sumIndex = study.sumStep + study.sumIndex;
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
  expectedBarsFrom(2, 7, [] { return study.sumIndex - Working(1); });
  expectedBarsFrom(8, 12, [] { return Working(13) - study.sumIndex; });
}
