#include <gtest/gtest.h>

#include "runtime/Machine.h"
#include "study/Chart.h"
#include "study/Driver.h"
#include "study/Lifecycle.h"
#include "study/Simulation.h"
#include "study/StudyState.h"
#include "study/ThrowCount.h"
#include "support/ProgramFixture.h"

// Ctrl+Break or a closed window at each phase of a study: the program ends
// the orderly way at the phase's next print or key read, with no report.
TEST(EveryPhase, BreakAndCloseEndTheProgramQuietly) {
  struct Phase {
    const char* name;
    void (*run)();
  };
  const Phase phases[] = {
      {"title screen", [] { showTitleScreen(); }},
      {"throw count", [] { readThrowCount(); }},
      {"labels", [] { labelChart(); }},
      {"simulation", [] { runSimulation(); }},
      {"expected bars", [] { drawExpectedBars(); }},
      {"again prompt", [] { (void)askAgain(); }},
  };
  for (bool closing : {false, true}) {
    for (const auto& phase : phases) {
      // The again prompt honours a break only with a key waiting.
      auto result = runBody(
          [&phase, closing] {
            studyVars.throwCount = 200;
            drawChartFrame();
            chooseBarScale();
            if (closing)
              machine().requestClose();
            else
              machine().breakFlag.store(0xFF);
            machine().keyboard.press({'x', 0x2D}, {});
            phase.run();
            ADD_FAILURE() << phase.name << " went on";
          },
          testOptions("x"));
      EXPECT_EQ(result.status, 0) << phase.name;
      EXPECT_EQ(result.standardError, "") << phase.name;
      EXPECT_EQ(result.run->endReason(), closing ? EndReason::closed : EndReason::breakKey) << phase.name;
    }
  }
}
