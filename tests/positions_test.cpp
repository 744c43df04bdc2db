/*
 * Pins the position numbers printed in error reports and checks that faults really print them. One
 * test compares the sites with numbers written out here; the others run a study, or parts of one,
 * until it fails and match the whole report line. A noted fault is raised at the end of its
 * statement, so the number can belong to that end and not to the call that caused the fault.
 */
#include "study/Positions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "runtime/Working.h"
#include "screen/GraphicsScreen.h"
#include "screen/TextScreen.h"
#include "study/Chart.h"
#include "study/StudyState.h"
#include "study/ThrowCount.h"
#include "support/ProgramFixture.h"

// Every statement of the study that can fault keeps the position it has
// always reported; a number changes only here, on purpose.
TEST(Positions, EveryStatementKeepsItsNumber) {
  // The name serves only the failure messages; the check compares the site with the number.
  struct Pinned {
    const char* statement;
    Site site;
    uint16_t position;
  };
  // The numbers are literals and not taken from At, so changing a site without changing its row
  // here fails.
  const Pinned pinned[] = {
      {"titleMode", At::titleMode, 1026},
      {"titleWidth", At::titleWidth, 1027},
      {"titleColours", At::titleColours, 1028},
      {"titleCursor", At::titleCursor, 1031},
      {"titleFirstLine", At::titleFirstLine, 1032},
      {"titleSecondLine", At::titleSecondLine, 1034},
      {"againCursor", At::againCursor, 1042},
      {"againPrompt", At::againPrompt, 1043},
      {"againKey", At::againKey, 1046},
      {"closingMode", At::closingMode, 1056},
      {"closingWidth", At::closingWidth, 1057},
      {"closingColours", At::closingColours, 1058},
      {"throwCountEntry", At::throwCountEntry, 2007},
      {"throwCountStored", At::throwCountStored, 2008},
      {"throwCountTooFew", At::throwCountTooFew, 2010},
      {"barScaleBelow60", At::barScaleBelow60, 2017},
      {"barScaleOf6", At::barScaleOf6, 2020},
      {"barScaleBelow120", At::barScaleBelow120, 2024},
      {"barScaleOf3", At::barScaleOf3, 2027},
      {"barScaleDivided", At::barScaleDivided, 2031},
      {"chartMode", At::chartMode, 3010},
      {"chartColours", At::chartColours, 3011},
      {"chartWindow", At::chartWindow, 3012},
      {"chartWindowEnd", At::chartWindowEnd, 3013},
      {"chartAxis", At::chartAxis, 3014},
      {"chartAxisEnd", At::chartAxisEnd, 3015},
      {"labelSpacingStored", At::labelSpacingStored, 3020},
      {"labelLoopStart", At::labelLoopStart, 3024},
      {"labelLoopTest", At::labelLoopTest, 3027},
      {"labelCursor", At::labelCursor, 3030},
      {"labelCursorEnd", At::labelCursorEnd, 3031},
      {"labelNumber", At::labelNumber, 3032},
      {"labelNumberEnd", At::labelNumberEnd, 3033},
      {"labelLoopStep", At::labelLoopStep, 3035},
      {"frequencyTitleCursor", At::frequencyTitleCursor, 3037},
      {"frequencyTitle", At::frequencyTitle, 3038},
      {"frequencyLegend", At::frequencyLegend, 3039},
      {"frequencyLegendEnd", At::frequencyLegendEnd, 3040},
      {"expectedLoopStart", At::expectedLoopStart, 3050},
      {"expectedLoopTest", At::expectedLoopTest, 3053},
      {"expectedBar", At::expectedBar, 3057},
      {"expectedBarEnd", At::expectedBarEnd, 3059},
      {"expectedLoopStep", At::expectedLoopStep, 3061},
      {"probabilityTitleCursor", At::probabilityTitleCursor, 3067},
      {"probabilityTitle", At::probabilityTitle, 3068},
      {"probabilityLegend", At::probabilityLegend, 3070},
      {"probabilityLegendEnd", At::probabilityLegendEnd, 3071},
      {"counterCursor", At::counterCursor, 4013},
      {"counterNumber", At::counterNumber, 4014},
      {"counterEnd", At::counterEnd, 4016},
      {"firstDieStored", At::firstDieStored, 4018},
      {"secondDieStored", At::secondDieStored, 4020},
      {"diceSumStored", At::diceSumStored, 4022},
      {"sumLoopStart", At::sumLoopStart, 4026},
      {"sumLoopTest", At::sumLoopTest, 4029},
      {"sumMatchTest", At::sumMatchTest, 4032},
      {"sumCountStored", At::sumCountStored, 4036},
      {"barHeightStored", At::barHeightStored, 4038},
      {"frequencyBar", At::frequencyBar, 4039},
      {"frequencyBarEnd", At::frequencyBarEnd, 4040},
      {"sumLoopStep", At::sumLoopStep, 4043},
      {"throwLoopStart", At::throwLoopStart, 4052},
      {"throwLoopTest", At::throwLoopTest, 4055},
      {"throwLoopStep", At::throwLoopStep, 4059},
      {"seedStored", At::seedStored, 4066},
      {"exactCountTest", At::exactCountTest, 4068},
  };
  std::set<uint16_t> seen;
  for (const auto& p : pinned) {
    EXPECT_EQ(p.site.position, p.position) << p.statement;
    // The second part of insert's result is false for a number already in the set, so two
    // statements with one number fail even when both match their rows.
    EXPECT_TRUE(seen.insert(p.site.position).second) << p.statement << " shares its number";
  }
  // A row added to or taken from the table needs this count changed with it.
  EXPECT_EQ(seen.size(), 66U);
}

// The report names these numbers where a study really faults there.
TEST(Positions, AStudyThatFaultsReportsTheStatementsNumber) {
  // A monochrome adapter in text mode 7 cannot show the title's 40 columns, so the study fails at
  // titleWidth, 1027, before it reads a key.
  HeadlessOptions mda = testOptions();
  mda.adapter = AdapterKind::mda;
  mda.mode = 7;
  struct Case {
    const char* name;
    std::string keys;
    HeadlessOptions options;
    std::string report;
  };
  // 1E39 lies beyond the binary32 range of about 3.4E38 with either sign. The fault belongs to
  // throwCountEntry, 2007, and not to throwCountStored, 2008, so the number must be refused while
  // it is being entered.
  const Case cases[] = {
      {"1E39 at the throw count", "1E39{Enter}", testOptions(), "Error 6  at pgm-ctr: 2007 \n"},
      {"-1E39 at the throw count", "-1E39{Enter}", testOptions(), "Error 6  at pgm-ctr: 2007 \n"},
      {"40 columns on a monochrome adapter", "", mda, "Error 5  at pgm-ctr: 1027 \n"},
  };
  for (const auto& c : cases) EXPECT_EQ(runStudyWith(c.keys, c.options).standardError, c.report) << c.name;

  // So many throws that an expected bar's top is no 16-bit pixel row: the
  // fault of fillBox is reported by the statement's end.
  auto huge = runBody([] {
    // The reset comes before the throw count is set, so that it cannot undo it.
    resetStudy();
    // 1E30 still fits a Real, so the fault comes from the drawing and not from this store.
    studyVars.throwCount = 1e30F;
    drawChartFrame();
    chooseBarScale();
    // Set after chooseBarScale, which would otherwise put its own choice over it. The fixed 6
    // keeps a scale chosen for 1E30 throws from shrinking the bars.
    studyVars.barScale = 6;
    labelChart();
    drawExpectedBars();
  });
  // 3059 is expectedBarEnd. The bar itself is drawn under expectedBar, 3057, so this number shows
  // that the fault waited for the statement's end.
  EXPECT_EQ(huge.standardError, "Error 6  at pgm-ctr: 3059 \n");
}

// setTextColors on the graphics screen is setBackgroundAndPalette at the
// caller's place: an error raised there names the caller's number.
TEST(Positions, ColoursOnTheGraphicsScreenKeepTheCallersPlace) {
  auto result = runBody([] {
    // The two calls get different numbers, so the report tells which of them set the place last.
    setGraphicsMode(Site(uint16_t{500}));
    setTextColors(1, 0, 2, Site(uint16_t{555}));
    // No position is passed here, so the report uses the place the program last entered: 555 from
    // the colours, not 500 from the mode.
    raiseError(5);
  });
  EXPECT_EQ(result.standardError, "Error 5  at pgm-ctr: 555 \n");
}
