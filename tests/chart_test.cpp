/*
 * Checks the dice chart pixel by pixel, comparing the machine's picture with one composed by hand
 * in a Frame, where an empty difference string means a match. Some tests call the drawing steps
 * themselves, in the order frame, bar scale, labels, bars, and copy the live picture inside the
 * run. Others type a throw count into the whole study and look at the pictures kept at its waits.
 * Both kinds set or read the global studyVars, so its values after a run are those that run left.
 */
#include "study/Chart.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/Render.h"
#include "runtime/Machine.h"
#include "screen/GraphicsScreen.h"
#include "screen/Printing.h"
#include "screen/TextScreen.h"
#include "study/Simulation.h"
#include "study/StudyState.h"
#include "study/ThrowCount.h"
#include "support/Frame.h"
#include "support/ProgramFixture.h"

namespace {
// Pixel columns of the two bars of each sum, from the chart window's scale.
struct Columns {
  int left, right;
};
// Indexed by the sum itself, so entries 0 and 1 are empty. Neighbouring bars share an edge column:
// sum 2 has its frequency bar at 25..37 and its expected bar at 37..49, and sum 3 starts at 49.
constexpr Columns frequencyColumns[13] = {{},         {},         {25, 37},   {49, 61},   {74, 86},
                                          {98, 110},  {123, 135}, {147, 160}, {172, 184}, {196, 209},
                                          {221, 233}, {245, 258}, {270, 282}};
constexpr Columns expectedColumns[13] = {{},         {},         {37, 49},   {61, 74},   {86, 98},
                                         {110, 123}, {135, 147}, {160, 172}, {184, 196}, {209, 221},
                                         {233, 245}, {258, 270}, {282, 294}};
// Text columns count from 1 and are 8 pixels wide: the label of sum 2 starts at column 3, pixel
// 16, which puts its digit at 24..31, under the frequency bar.
constexpr int labelColumns[13] = {0, 0, 3, 6, 9, 12, 16, 19, 22, 25, 28, 31, 34};

// The chart as labelChart leaves it: axis, labels, first title and legend.
Frame labelledChart() {
  Frame frame;
  frame.box(0, 181, 319, 181, 3);
  for (int sum = 2; sum <= 12; ++sum) {
    std::string label(" ");
    label.append(std::to_string(sum)).append(" ");
    frame.text(24, labelColumns[sum], label);
  }
  frame.text(1, 1, "Distribuzione delle frequenze");
  frame.box(270, 2, 294, 7, 2);
  return frame;
}

// Call this after the frequency bars are in the frame: the expected bars are drawn last, so a
// shared edge column takes their colour 1. They reach down to row 181 and cover the axis there
// too.
void addExpected(Frame& frame, const int topRows[13]) {
  frame.text(2, 1, "distribuzione delle probabilit\x85");
  frame.box(270, 9, 294, 14, 1);
  for (int sum = 2; sum <= 12; ++sum)
    frame.box(expectedColumns[sum].left, topRows[sum], expectedColumns[sum].right, 181, 1);
}

DisplayPicture afterFrame(float throwCount) {
  DisplayPicture shown;
  runBody([&] {
    studyVars.throwCount = throwCount;
    drawChartFrame();
    shown = machine().display.picture;
  });
  return shown;
}
}  // namespace

TEST(ChartFrame, OnlyTheAxisIsLit) {
  DisplayPicture shown = afterFrame(10);
  Frame frame;
  frame.box(0, 181, 319, 181, 3);
  EXPECT_EQ(frame.differenceFrom(shown), "");
  EXPECT_EQ(shown.mode, 5);
  EXPECT_EQ(shown.backgroundColour, 0);
  EXPECT_EQ(shown.palette, 1);
  EXPECT_FALSE(shown.brightColours);
  EXPECT_EQ(renderPicture(shown, true).at(100, 181), (Rgb{170, 170, 170}));
}

TEST(ExpectedBars, TopRowsForEachCount) {
  struct Case {
    float throwCount;
    int topRows[13];
  };
  // Expected height is scale x throws x ways / 36. With 36 throws at scale 6 and 72 at scale 3,
  // sum 2 is 6 high both times, so the rows agree. From 120 on the scale is 480 / throws, the
  // count cancels out and the rows stay the same. The pairs 59, 60 and 120, 121 sit at the changes
  // of scale.
  const Case cases[] = {
      {1, {0, 0, 181, 180, 180, 180, 179, 179, 179, 180, 180, 180, 181}},
      {36, {0, 0, 170, 159, 148, 137, 127, 116, 127, 137, 148, 159, 170}},
      {59, {0, 0, 163, 145, 128, 110, 92, 74, 92, 110, 128, 145, 163}},
      {60, {0, 0, 172, 163, 154, 145, 136, 127, 136, 145, 154, 163, 172}},
      {72, {0, 0, 170, 159, 148, 137, 127, 116, 127, 137, 148, 159, 170}},
      {120, {0, 0, 157, 133, 109, 84, 60, 36, 60, 84, 109, 133, 157}},
      {121, {0, 0, 157, 133, 109, 84, 60, 36, 60, 84, 109, 133, 157}},
      {1000, {0, 0, 157, 133, 109, 84, 60, 36, 60, 84, 109, 133, 157}},
  };
  for (const auto& c : cases) {
    DisplayPicture shown;
    auto result = runBody([&] {
      studyVars.throwCount = c.throwCount;
      drawChartFrame();
      chooseBarScale();
      labelChart();
      drawExpectedBars();
      shown = machine().display.picture;
    });
    Frame frame = labelledChart();
    addExpected(frame, c.topRows);
    EXPECT_EQ(frame.differenceFrom(shown), "") << c.throwCount << " throws";
    EXPECT_EQ(result.standardError, "");
  }
}

TEST(Simulation, FiveThrowsFromMidnightGiveTheKnownBars) {
  auto result = runStudyWith("5{Enter}", testOptions());
  const DisplayPicture& prompt = result.wait(2);
  Frame frame = labelledChart();
  // (1,1) (6,2) (2,5) (2,1) (3,3): sums 2, 8, 7, 3 and 6 once each, height 6.
  for (int sum : {2, 3, 6, 7, 8})
    frame.box(frequencyColumns[sum].left, 170, frequencyColumns[sum].right, 181, 2);
  frame.text(7, 35, " 5 ");
  // Heights 5 x ways / 6, each top row worked out from the window's scale.
  const int topRows[13] = {0, 0, 179, 178, 176, 175, 173, 172, 173, 175, 176, 178, 179};
  addExpected(frame, topRows);
  frame.text(3, 1, "ancora (s/n)?");
  EXPECT_EQ(frame.differenceFrom(prompt), "");
  EXPECT_EQ(studyVars.sumCounts[2].value, 1.0F);
  EXPECT_EQ(studyVars.sumCounts[4].value, 0.0F);
}

// From column 35, " 9999 " fills the six cells left in a 40-column row, while " 10000 " needs
// seven and goes to the start of the next row.
TEST(Simulation, TheCounterMovesToRow8From10000Throws) {
  DisplayPicture at9999;
  DisplayPicture at10000;
  runBody([&] {
    studyVars.throwCount = 10000;
    drawChartFrame();
    chooseBarScale();
    labelChart();
    studyVars.throwNumber = 9999;
    moveCursor(7, 35);
    printNumber(studyVars.throwNumber);
    endLine();
    at9999 = machine().display.picture;
    studyVars.throwNumber = 10000;
    moveCursor(7, 35);
    printNumber(studyVars.throwNumber);
    endLine();
    at10000 = machine().display.picture;
  });
  Frame frame = labelledChart();
  frame.text(7, 35, " 9999 ");
  EXPECT_EQ(frame.differenceFrom(at9999), "");
  // Added to the same frame, since the 9999 on row 7 is not erased.
  frame.text(8, 1, " 10000 ");
  EXPECT_EQ(frame.differenceFrom(at10000), "");
}

TEST(Simulation, TheWholeStudyOf10000ThrowsCountsEveryThrow) {
  auto result = runStudyWith("10000{Enter}");
  float total = 0;
  for (int sum = 2; sum <= 12; ++sum) total += studyVars.sumCounts[sum].value;
  EXPECT_EQ(total, 10000.0F);
  // The loop variable ends one past the last throw.
  EXPECT_EQ(studyVars.throwNumber.value, 10001.0F);
  Frame counter;
  // Seven characters of 8 pixels give the 56 columns compared below, and text row 8 is pixel rows
  // 56 to 63.
  counter.text(8, 1, " 10000 ");
  // The counter's last print stands from column 1 of row 8.
  for (int x = 0; x < 56; ++x)
    for (int y = 56; y < 64; ++y)
      ASSERT_EQ(pixel(result.wait(6), x, y), counter.pixels[static_cast<size_t>(y * 320 + x)])
          << x << "," << y;
}

// Throws 1 and 2 are within 2.5 and 3 is not, so the loop stops with the throw number at 3 after
// two throws.
TEST(Simulation, FractionalCountsThrowTheWholePart) {
  runStudyWith("2.5{Enter}");
  EXPECT_EQ(studyVars.throwNumber.value, 3.0F);
  float total = 0;
  for (int sum = 2; sum <= 12; ++sum) total += studyVars.sumCounts[sum].value;
  EXPECT_EQ(total, 2.0F);
}

TEST(Simulation, BreakDuringTheThrowsEndsAtTheNextCounter) {
  DisplayPicture atEnd;
  auto result = runBody([] {
    studyVars.throwCount = 1000;
    drawChartFrame();
    chooseBarScale();
    labelChart();
    // Set before the first throw, so the break is already pending when the loop starts and the run
    // must end with the throw number still 1.
    machine().breakFlag.store(0xFF);
    runSimulation();
    // Reached only if runSimulation returns; a break has to leave the body from inside it.
    ADD_FAILURE() << "the simulation ran on after Ctrl+Break";
  });
  EXPECT_EQ(result.run->endReason(), EndReason::breakKey);
  EXPECT_EQ(studyVars.throwNumber.value, 1.0F);
}
