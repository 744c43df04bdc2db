/*
 * Checks how screenLines turns a display picture into rows of text, for text screens, the chart
 * and a monochrome screen. Each test runs the study on scripted keys and passes the picture of a
 * numbered wait, or of the end, through saying. Where the whole list of rows is compared, text on
 * an unexpected row fails the test too.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "frontend/ScreenText.h"
#include "support/ProgramFixture.h"

namespace {
using Rows = std::vector<std::pair<int, std::string>>;

// The rows that say something, numbered from 1.
Rows saying(const DisplayPicture& picture) {
  Rows rows;
  auto lines = screenLines(picture);
  // Blank rows must be present in lines, or index + 1 would not be the row number.
  EXPECT_EQ(lines.size(), 25U);
  for (size_t row = 0; row < lines.size(); ++row)
    if (!lines[row].empty()) rows.emplace_back(static_cast<int>(row) + 1, lines[row]);
  return rows;
}

const Rows title = {{10, "Simulazione di N lanci di due dadi:"}, {11, "studio delle uscite  (da 2 a 12)"}};

Rows with(Rows rows, const Rows& more) {
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}
}  // namespace

TEST(ScreenText, TextScreensReadCellByCell) {
  auto study = runStudyWith("36{Enter}n");
  // Wait 0 comes before the first key, wait 2 after 3 and 6 and before Enter.
  EXPECT_EQ(saying(study.wait(0)), with(title, {{14, "Quanti lanci?"}}));
  EXPECT_EQ(saying(study.wait(2)), with(title, {{14, "Quanti lanci? 36"}}));
  // The closing screen says nothing.
  EXPECT_EQ(saying(study.end()), Rows{});

  auto overflow = runStudyWith("1E39{Enter}");
  ASSERT_EQ(overflow.standardError.substr(0, 5), "Error");
  // Cuts the blank and newline that end the report, since the screen row comes without them: "2007
  // \n" becomes "2007".
  std::string report = overflow.standardError.substr(0, overflow.standardError.find_last_not_of("\n ") + 1);
  EXPECT_EQ(saying(overflow.end()), with(title, {{14, "Quanti lanci? 1E39"}, {16, report}}));
}

// The chart's words and numbers come out; its bars, boxes and axis do not.
TEST(ScreenText, ChartsReadTheirTextsOnly) {
  const Rows chart36 = {{1, "Distribuzione delle frequenze"},
                        {2, "distribuzione delle probabilità"},
                        {3, "ancora (s/n)?"},
                        {7, "                                   36"},
                        {24, "   2  3  4  5   6  7  8  9  10 11 12"}};
  auto study = runStudyWith("36{Enter}n");
  EXPECT_EQ(saying(study.wait(3)), chart36);
  // Tall bars of 5000 throws reach the counter's row and the titles.
  auto tall = runStudyWith("5000{Enter}n");
  // Four digits and Enter use up waits 0 to 4, so wait 5 is the again prompt.
  Rows rows = saying(tall.wait(5));
  ASSERT_GE(rows.size(), 4U);
  // Rows come in screen order, so row 3 as the third entry shows that rows 1 and 2 still have
  // text.
  EXPECT_EQ(rows[2], (std::pair<int, std::string>{3, "ancora (s/n)?"}));
  EXPECT_EQ(rows.back(), chart36.back());
}

TEST(ScreenText, MonochromeTextScreen) {
  HeadlessOptions options = testOptions();
  options.adapter = AdapterKind::mda;
  auto run = runStudyWith("", options);
  ASSERT_EQ(run.end().mode, 7);
  std::string report = run.standardError.substr(0, run.standardError.find_last_not_of("\n ") + 1);
  ASSERT_EQ(report.substr(0, 7), "Error 5");
  Rows rows = saying(run.end());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back().second, report);
}
