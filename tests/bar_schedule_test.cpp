#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "runtime/RuntimeState.h"
#include "screen/GraphicsScreen.h"
#include "study/BarSchedule.h"
#include "study/Chart.h"
#include "study/StudyState.h"
#include "support/ProgramFixture.h"

namespace {
// The top row of the bar of `sum` at `count` as the study's own box would
// have it: the height in the study's arithmetic, mapped by the window.
int boxTop(int sum, uint64_t count) {
  Real index = static_cast<float>(sum);
  Real height;
  height = studyVars.barScale * Working(currentArithmetic->fromInteger(static_cast<int64_t>(count)));
  return std::max<int>(worldToPixel(index + Working(0.5), height).row, 0);
}

struct Scale {
  float barScale;
  uint64_t last;
};

// In the chart's window, every bar at every count up to `last`, on both
// arithmetics: the schedule's top row against the box's, counts given one by
// one and in jumps as batches give them, and the next change against a
// search of all later counts.
void expectScheduleOf(const Scale& scale, bool coprocessor) {
  HeadlessOptions options = testOptions();
  options.environment = {coprocessor ? "87=T" : "87=F"};
  runBody(
      [&] {
        studyVars.throwCount = static_cast<float>(scale.last);
        drawChartFrame();
        studyVars.barScale = scale.barScale;
        std::mt19937 random(7);
        for (int sum = 2; sum <= 12; ++sum) {
          SCOPED_TRACE("sum " + std::to_string(sum));
          std::vector<int> tops(scale.last + 1);
          for (uint64_t count = 1; count <= scale.last; ++count) tops[count] = boxTop(sum, count);

          BarSchedule oneByOne;
          ASSERT_TRUE(oneByOne.setUp(sum, 0, scale.last));
          EXPECT_EQ(oneByOne.base, boxTop(sum, 0));
          for (uint64_t count = 1; count <= scale.last; ++count) {
            ASSERT_EQ(oneByOne.topAt(count), tops[count]) << "count " << count;
            uint64_t next = count + 1;
            while (next <= scale.last && tops[next] == tops[count]) ++next;
            const Count expected = next > scale.last || tops[count] == 0 ? BarSchedule::never : Count{next};
            BarSchedule probe;
            ASSERT_TRUE(probe.setUp(sum, 0, scale.last));
            ASSERT_EQ(probe.nextChange(count, tops[count]), expected) << "count " << count;
          }

          BarSchedule jumps;
          ASSERT_TRUE(jumps.setUp(sum, 0, scale.last));
          std::uniform_int_distribution<uint64_t> jump(1, 300);
          for (uint64_t count = 1; count <= scale.last; count += jump(random))
            ASSERT_EQ(jumps.topAt(count), tops[count]) << "count " << count;
        }
      },
      options);
}
}  // namespace

// The scales the study gives (6 below 60 throws, 3 below 120, 480 / N
// beyond) and a few that put bars at the top of the screen.
TEST(BarSchedule, TopRowsAndChangesMatchASearchOfAllCounts) {
  const std::vector<Scale> scales = {
      {6.0F, 59}, {3.0F, 119}, {480.0F / 3000.0F, 3000}, {0.23F, 5000}, {1.7F, 200},
  };
  for (bool coprocessor : {true, false})
    for (const Scale& scale : scales) {
      SCOPED_TRACE("scale " + std::to_string(scale.barScale) + (coprocessor ? ", 87=T" : ", 87=F"));
      expectScheduleOf(scale, coprocessor);
    }
}

// A paint fills the rows the bar grew by and those printed over since, and
// after it nothing else.
TEST(BarSchedule, PaintsTheRowsGrownAndThosePrintedOver) {
  runBody([] {
    studyVars.throwCount = 3000.0F;
    drawChartFrame();
    studyVars.barScale = 480.0F / 3000.0F;
    BarSchedule bar;
    ASSERT_TRUE(bar.setUp(7, 0, 3000));
    const BarSchedule::Rows first = bar.paint(170);
    EXPECT_EQ(first.top, 170);
    EXPECT_EQ(first.bottom, bar.base);
    const BarSchedule::Rows grown = bar.paint(160);
    EXPECT_EQ(grown.top, 160);
    EXPECT_EQ(grown.bottom, 169);
    const BarSchedule::Rows still = bar.paint(160);
    EXPECT_GT(still.top, still.bottom);
    // A cell over rows 160..167: those rows again, and those alone.
    bar.printedOver(167);
    const BarSchedule::Rows damaged = bar.paint(160);
    EXPECT_EQ(damaged.top, 160);
    EXPECT_EQ(damaged.bottom, 167);
    // A cell above the bar's top takes nothing from it.
    bar.printedOver(150);
    const BarSchedule::Rows untouched = bar.paint(160);
    EXPECT_GT(untouched.top, untouched.bottom);
  });
}
