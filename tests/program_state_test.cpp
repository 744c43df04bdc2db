/*
 * Checks that state kept in globals does not leak from one run into the next. One test changes the
 * globals in a first run and copies what a second run finds at its start. The other compares the
 * machine seen inside a run with the one its result holds, then confirms that the global pointer
 * is cleared after each kind of end in its table.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "input/InputState.h"
#include "runtime/Machine.h"
#include "runtime/RuntimeState.h"
#include "runtime/Working.h"
#include "screen/GraphicsScreen.h"
#include "screen/ScreenState.h"
#include "screen/TextScreen.h"
#include "study/Lifecycle.h"
#include "study/StudyState.h"
#include "support/ProgramFixture.h"

// A run that leaves every layer's record changed, then
// one that records what it starts from: nothing of the first may be seen.
TEST(ProgramState, EveryRunStartsFromTheStartValues) {
  auto dirty = runBody([] {
    setGraphicsMode();
    setBackgroundAndPalette(4, 0, 2);
    setWorldWindow(Working(0), Working(0), Working(10), Working(10));
    studyVars.throwCount = 7;
    studyVars.answerKey = Text::make("s");
    randomSeed = 12345;
    lineBuffer.length = 3;
    echoedAt[0] = {9, 9};
    enterSite(Site(uint16_t{777}));
    throwLoopSettings.fastThrowsMade = 99;
  });
  // An error would cut the body short and leave the later records unchanged, so the checks on the
  // second run could pass without proving anything.
  ASSERT_EQ(dirty.standardError, "");
  ASSERT_EQ(textStorage.blocksInUse(), 1U) << "the first run's text should still be held";

  // The plain numbers start at values the checks below reject, such as -1 for throwCount and 9 for
  // the lengths, so a body that never filled them in would fail.
  struct Seen {
    GraphicsScreen graphics;
    float throwCount = -1;
    size_t answerLength = 9;
    size_t textBlocks = 9;
    uint32_t seed = 0;
    size_t lineLength = 9;
    EchoPosition echo{};
    uint16_t position = 1;
    Count fastThrows = 1;
  };
  Seen seen;
  auto fresh = runBody([&seen] {
    // Values go to the members by position, so this list must keep the order of Seen; answerLength
    // and textBlocks share a type, and swapping them would still compile.
    seen = {graphicsScreen,
            studyVars.throwCount.value,
            studyVars.answerKey.length(),
            textStorage.blocksInUse(),
            randomSeed,
            lineBuffer.length,
            echoedAt[0],
            currentPosition,
            throwLoopSettings.fastThrowsMade};
  });
  EXPECT_EQ(fresh.standardError, "");
  EXPECT_EQ(seen.graphics.backgroundColour, 0);
  EXPECT_EQ(seen.graphics.palette, 1);
  EXPECT_TRUE(seen.graphics.brightColours);
  EXPECT_FALSE(seen.graphics.windowActive);
  EXPECT_EQ(seen.graphics.xScale.value, 0.0F);
  EXPECT_EQ(seen.throwCount, 0.0F);
  EXPECT_EQ(seen.answerLength, 0U);
  EXPECT_EQ(seen.textBlocks, 0U);
  EXPECT_EQ(seen.seed, 0xFFFFFFFFu);
  EXPECT_EQ(seen.lineLength, 0U);
  EXPECT_EQ(seen.echo.row, 0);
  EXPECT_EQ(seen.position, 0);
  EXPECT_EQ(seen.fastThrows, 0U);
}

// Inside a run machine() is the run's PC; however the run ended, nothing
// reaches it afterwards.
TEST(ProgramState, TheMachineIsLetGoWhenTheRunEnds) {
  struct Case {
    const char* name;
    void (*body)();
    EndReason reason;
  };
  const Case cases[] = {
      {"orderly end", [] {}, EndReason::orderly},
      {"run-time error", [] { raiseError(5); }, EndReason::runTimeError},
      {"pending fault at a statement's end",
       [] {
         noteFault(6);
         statementEnd(Site(uint16_t{1}));
       },
       EndReason::runTimeError},
      {"break key", [] { stopProgram(EndReason::breakKey); }, EndReason::breakKey},
  };
  for (const auto& c : cases) {
    VirtualPc* inside = nullptr;
    auto result = runBody([&inside, &c] {
      inside = &machine();
      c.body();
    });
    EXPECT_EQ(inside, &result.run->console().pc()) << c.name;
    EXPECT_EQ(result.run->endReason(), c.reason) << c.name;
    // The result and its PC are still alive here, so it is the end of the run that clears the
    // pointer, not their destruction.
    EXPECT_EQ(runtimeState.machine, nullptr) << c.name;
    EXPECT_THROW(machine(), std::logic_error) << c.name;
  }
}
