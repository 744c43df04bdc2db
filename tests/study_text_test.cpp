#include <gtest/gtest.h>

#include <string>

#include "input/NumberEntry.h"
#include "support/Golden.h"
#include "support/ProgramFixture.h"

namespace {
std::string padded(const std::string& text, size_t width = 40) {
  return text + std::string(width - text.size(), ' ');
}
}  // namespace

TEST(TitleScreen, LightGreenOnBlueWithThePromptOnRow14) {
  auto result = runStudyWith("");
  const DisplayPicture& title = result.wait(0);
  EXPECT_EQ(title.mode, 1);
  EXPECT_EQ(title.border, 1);
  EXPECT_EQ(rowText(title, 10), padded("Simulazione di N lanci di due dadi:"));
  EXPECT_EQ(rowText(title, 11), padded("studio delle uscite  (da 2 a 12)"));
  EXPECT_EQ(rowText(title, 14), padded("Quanti lanci? "));
  for (int row = 1; row <= 25; ++row) {
    if (row != 10 && row != 11 && row != 14) {
      EXPECT_EQ(rowText(title, row), padded("")) << row;
    }
    for (int column = 1; column <= 40; ++column)
      ASSERT_EQ(cellAttr(title, row, column), 0x1A) << row << "," << column;
  }
  EXPECT_TRUE(title.cursorShown);
  EXPECT_TRUE(title.hardwareCursorVisible());
  EXPECT_EQ(title.cursorRow, 14);
  EXPECT_EQ(title.cursorColumn, 15);
  EXPECT_EQ(title.hardwareCursorRow, 13);
  EXPECT_EQ(title.hardwareCursorColumn, 14);
  EXPECT_EQ(result.status, 0);
}

TEST(TitleScreen, TheSameFromEveryStartUpMode) {
  for (int mode : {0, 1, 2, 3, 4, 5, 6}) {
    HeadlessOptions options = testOptions();
    options.mode = mode;
    auto result = runStudyWith("", options);
    EXPECT_EQ(result.wait(0).mode, 1) << mode;
    EXPECT_EQ(result.wait(0).memory, runStudyWith("").wait(0).memory) << mode;
    EXPECT_TRUE(matchesGolden("title", result.wait(0))) << "from mode " << mode;
  }
}

TEST(ThrowCount, AnswersBelowOneAreAskedAgainSilentlyOnTheNextRow) {
  auto result = runStudyWith("0{Enter}-3{Enter}0.99{Enter}abc{Enter}{Enter}");
  // Each wait for the first key of an answer shows the prompt one row lower.
  const char* answers[] = {"0", "-3", "0.99", "abc", ""};
  int row = 14;
  size_t wait = 0;
  for (const char* answer : answers) {
    const DisplayPicture& asked = result.wait(wait);
    EXPECT_EQ(rowText(asked, row), padded("Quanti lanci? ")) << answer;
    EXPECT_EQ(asked.cursorRow, row);
    wait += std::string(answer).size() + 1;
    const DisplayPicture& next = result.wait(wait);
    EXPECT_EQ(rowText(next, row), padded(std::string("Quanti lanci? ") + answer)) << answer;
    EXPECT_EQ(rowText(next, row + 1), padded("Quanti lanci? ")) << answer;
    EXPECT_EQ(next.mode, 1);
    ++row;
  }
}

TEST(ThrowCount, AfterTenRejectionsTheTextWindowScrolls) {
  std::string keys;
  for (int i = 0; i < 12; ++i) keys += "0{Enter}";
  auto result = runStudyWith(keys);
  // The eleventh question stands on row 24.
  const DisplayPicture& eleventh = result.wait(20);
  EXPECT_EQ(rowText(eleventh, 24), padded("Quanti lanci? "));
  EXPECT_EQ(rowText(eleventh, 10), padded("Simulazione di N lanci di due dadi:"));
  // Its answer scrolls: the question is asked on row 24 again, the title moves up.
  const DisplayPicture& twelfth = result.wait(22);
  EXPECT_EQ(rowText(twelfth, 23), padded("Quanti lanci? 0"));
  EXPECT_EQ(rowText(twelfth, 24), padded("Quanti lanci? "));
  EXPECT_EQ(rowText(twelfth, 9), padded("Simulazione di N lanci di due dadi:"));
  EXPECT_EQ(rowText(twelfth, 25), padded(""));
  const DisplayPicture& thirteenth = result.wait(24);
  EXPECT_EQ(rowText(thirteenth, 8), padded("Simulazione di N lanci di due dadi:"));
}

TEST(ThrowCount, OverflowIsError6OnScreenAndOnStandardError) {
  auto result = runStudyWith("1E39{Enter}");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.run->endReason(), EndReason::runTimeError);
  ASSERT_EQ(result.standardError.substr(0, 21), "Error 6  at pgm-ctr: ");
  std::string line = result.standardError.substr(0, result.standardError.size() - 1);
  // The report stands on the row after the entry's new line.
  EXPECT_EQ(rowText(result.end(), 16).substr(0, line.size()), line);
  EXPECT_EQ(cellAttr(result.end(), 16, 1), 0x07);

  // The largest Real is accepted (the study itself would then throw for
  // ever, so only the entry runs here).
  float value = 0;
  auto accepted =
      runBody([&value] { value = inputNumber("Quanti lanci").value; }, testOptions("3.4028235E38{Enter}"));
  EXPECT_EQ(accepted.standardError, "");
  EXPECT_EQ(value, std::numeric_limits<float>::max());
}

TEST(ThrowCount, TheReportPositionIsStableFromRunToRun) {
  // Both overflow in the same statement, so both name its position.
  for (const char* keys : {"1E39{Enter}", "-1E39{Enter}", "1E39{Enter}"})
    EXPECT_EQ(runStudyWith(keys).standardError, "Error 6  at pgm-ctr: 2007 \n") << keys;
}

TEST(AgainPrompt, OtherKeysChangeNothing) {
  auto result = runStudyWith("3{Enter}x{Enter}{Esc}{F1}{Left}{Right}{Up}{Down}");
  // Waits: 1 before "3", 2 before Enter, then one per key at the prompt.
  const DisplayPicture& prompt = result.wait(2);
  EXPECT_EQ(prompt.mode, 5);
  for (size_t wait = 3; wait < result.run->waitPictures.size(); ++wait)
    EXPECT_EQ(result.wait(wait).memory, prompt.memory) << wait;
  EXPECT_EQ(result.run->endReason(), EndReason::closed);
}

TEST(AgainPrompt, SAndCapitalSStartANewStudyLikeTheFirst) {
  for (const char* again : {"s", "S"}) {
    auto result = runStudyWith(std::string("7{Enter}") + again);
    const DisplayPicture& first = result.wait(0);
    const DisplayPicture& second = result.wait(3);
    EXPECT_EQ(second.mode, 1) << again;
    EXPECT_EQ(second.memory, first.memory) << again;
    EXPECT_EQ(second.cursorRow, 14);
  }
}

TEST(AgainPrompt, NAndCapitalNShowTheClosingScreenAndEnd) {
  for (const char* leave : {"n", "N"}) {
    auto result = runStudyWith(std::string("4{Enter}") + leave);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.run->endReason(), EndReason::orderly) << leave;
    const DisplayPicture& closing = result.end();
    EXPECT_EQ(closing.mode, 2);
    EXPECT_EQ(closing.border, 1);
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(rowText(closing, row), std::string(80, ' '));
      EXPECT_EQ(cellAttr(closing, row, 80), 0x1F);
    }
    // Started in mode 3, the end leaves a blank mode 3 screen.
    const DisplayPicture& after = result.run->console().pc().display.picture;
    EXPECT_EQ(after.mode, 3);
    EXPECT_EQ(cellAttr(after, 1, 1), 0x07);
  }
}

TEST(AgainPrompt, StartedInMode2TheClosingScreenStays) {
  HeadlessOptions options = testOptions();
  options.mode = 2;
  auto result = runStudyWith("4{Enter}n", options);
  const DisplayPicture& after = result.run->console().pc().display.picture;
  EXPECT_EQ(after.mode, 2);
  EXPECT_EQ(cellAttr(after, 12, 40), 0x1F);
  EXPECT_EQ(after.border, 0);  // the standard VGA palette has a black border
}

TEST(BreakKey, WhileTheEntryWaitsTheProgramEndsAtOnce) {
  auto result = runStudyWith("12{Ctrl+Break}");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.run->endReason(), EndReason::breakKey);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.run->waits(), 3);
}

TEST(BreakKey, AtTheAgainPromptTheNextKeyEndsItUnexamined) {
  auto result = runStudyWith("2{Enter}{Ctrl+Break}s");
  EXPECT_EQ(result.run->endReason(), EndReason::breakKey);
  EXPECT_EQ(result.end().mode, 5);  // "s" did not start a new study
  EXPECT_EQ(result.run->waits(), 4);
}

TEST(AgainPrompt, KeysTypedAheadAreExaminedInOrder) {
  // Typed before the program even asked: the entry takes "5" and Enter, the
  // prompt drops "x" and leaves on "n", and no key was ever waited for.
  HeadlessOptions options = testOptions();
  HeadlessRun run(options);
  for (char c : std::string("5\rxn")) run.console().pc().keyboard.press({static_cast<uint8_t>(c), 0}, {});
  EXPECT_EQ(runBounded(run), 0);
  EXPECT_EQ(run.endReason(), EndReason::orderly);
  EXPECT_EQ(run.waits(), 0);
  EXPECT_EQ(run.endPicture()->mode, 2);
}
