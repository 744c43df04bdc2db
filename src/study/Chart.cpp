#include "study/Chart.h"

#include "runtime/Numeric.h"
#include "runtime/ProgramState.h"
#include "screen/GraphicsScreen.h"
#include "screen/Printing.h"
#include "screen/TextScreen.h"

void drawChartFrame() {
  clearScreen();
  setGraphicsMode();
  setBackgroundAndPalette(0, 9);
  setWorldWindow(Working(1), Working(-10), Working(14), Working(100));
  statementEnd();
  drawLine(Working(1), Working(0), Working(14), Working(0));
  statementEnd();
}

void labelChart() {
  study.labelSpacing = Working(roundToInt16(Working(320) / Working(13)));
  statementEnd();
  study.sumLimit = Working(12);
  study.sumStep = Working(1);
  study.sumIndex = Working(2);
  statementEnd();
  for (;;) {
    bool more = study.sumLimit >= study.sumIndex;
    statementEnd();
    if (!more) break;
    int column = roundToInt16((study.sumIndex - Working(1)) * study.labelSpacing / Working(8));
    moveCursor(24, column);
    statementEnd();
    printNumber(study.sumIndex);
    statementEnd();
    study.sumIndex = study.sumStep + study.sumIndex;
    statementEnd();
  }
  moveCursor(1, 1);
  printText("Distribuzione delle frequenze");
  fillBox(Working(12), Working(96), Working(13), Working(99), 2);
  statementEnd();
}

namespace {
// One counted loop of expected bars: ways(s) is s - 1 or 13 - s.
template <typename Ways>
void expectedBarsFrom(int first, int last, Ways ways) {
  study.sumLimit = Working(last);
  study.sumStep = Working(1);
  study.sumIndex = Working(first);
  statementEnd();
  for (;;) {
    bool more = study.sumLimit >= study.sumIndex;
    statementEnd();
    if (!more) break;
    Real left;
    left = study.sumIndex + Working(0.5);
    fillBox(left, Working(0), study.sumIndex + Working(1),
            study.throwCount * ways() / Working(36) * study.barScale, 1);
    statementEnd();
    study.sumIndex = study.sumStep + study.sumIndex;
    statementEnd();
  }
}
}  // namespace

void drawExpectedBars() {
  moveCursor(2, 1);
  printText("distribuzione delle probabilit\x85");
  endLine();
  fillBox(Working(12), Working(92), Working(13), Working(95), 1);
  statementEnd();
  expectedBarsFrom(2, 7, [] { return study.sumIndex - Working(1); });
  expectedBarsFrom(8, 12, [] { return Working(13) - study.sumIndex; });
}
