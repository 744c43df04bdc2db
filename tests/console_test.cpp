#include "frontend/Console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "frontend/PalettePng.h"
#include "study/Driver.h"
#include "support/ProgramFixture.h"
#include "support/ProgramThread.h"

// The console every front end is built on: the end it keeps, the keys it
// lets through, the speed steps and the one blink rule.
namespace {
using namespace std::chrono_literals;

// A front end that types its keys when the program waits for one, and closes
// once they run out, as the headless runner does.
class TypingHost : public KeyWaits, public ProgramEvents, public ErrorLines {
 public:
  explicit TypingHost(std::string keys) : keys_(std::move(keys)) {}
  [[nodiscard]] Host parts() { return {.keys = this, .events = this, .errors = this}; }
  // Types these keys next, from the first.
  void type(std::string keys) {
    keys_ = std::move(keys);
    next_ = 0;
  }
  Console* console = nullptr;
  int ends = 0;
  std::string standardErrorText;
  bool programWaits(bool /*blocking*/) override {
    if (next_ == keys_.size()) {
      console->requestClose();
      return true;
    }
    char c = keys_[next_++];
    console->press(c == '\r' ? NamedKey::named(KeyName::enter) : NamedKey::typed(static_cast<uint8_t>(c)));
    return true;
  }
  void programEnding(EndReason /*reason*/) override { ++ends; }
  void standardError(const std::string& line) override { standardErrorText += line + "\n"; }

 private:
  std::string keys_;
  size_t next_ = 0;
};

MachineOptions standingClock() {
  MachineOptions options;
  options.ticks = 0;
  return options;
}

// Runs the study on the console, bounded; returns its exit status.
int runOn(Console& console) {
  ProgramThread program(console.pc(), dicestudyProgram());
  auto status = program.waitForEnd(60s);
  EXPECT_TRUE(status) << "the study did not end";
  return status ? *status : program.closeAndWait("the study did not end");
}
}  // namespace

TEST(Console, KeepsTheLastScreenOfAnErrorAndLetsNoKeyThrough) {
  TypingHost host("1E39\r");
  Console console(standingClock(), host.parts(), EndHold::errorsOnly);
  host.console = &console;
  EXPECT_EQ(runOn(console), 0);
  ASSERT_TRUE(console.ended());
  EXPECT_EQ(console.endReason(), EndReason::runTimeError);
  EXPECT_EQ(host.ends, 1);
  EXPECT_EQ(host.standardErrorText, "Error 6  at pgm-ctr: 2007 \n");
  // The report as it stood before the program gave the display back.
  ASSERT_TRUE(console.lastPicture());
  EXPECT_EQ(console.lastPicture()->mode, 1);
  EXPECT_EQ(rowText(*console.lastPicture(), 16).substr(0, 25), "Error 6  at pgm-ctr: 2007");
  EXPECT_TRUE(console.holding());
  // Held, the console shows that screen whatever the display holds now.
  console.showLivePicture();
  EXPECT_EQ(console.shown().memory, console.lastPicture()->memory);
  EXPECT_FALSE(console.press(NamedKey::typed('s')));
  EXPECT_FALSE(console.pressBreak());
  EXPECT_EQ(console.pc().keyboard.waiting(), 0U);
}

TEST(Console, WhichEndsAreHeld) {
  struct Case {
    const char* keys;
    EndHold hold;
    EndReason reason;
    bool held;
  };
  const Case cases[] = {
      {"1\rn", EndHold::errorsOnly, EndReason::orderly, false},
      {"1\rn", EndHold::everyEnd, EndReason::orderly, true},
      {"", EndHold::errorsOnly, EndReason::closed, false},
      {"", EndHold::everyEnd, EndReason::closed, true},
      {"1E39\r", EndHold::everyEnd, EndReason::runTimeError, true},
  };
  for (const Case& c : cases) {
    TypingHost host(c.keys);
    Console console(standingClock(), host.parts(), c.hold);
    host.console = &console;
    EXPECT_FALSE(console.ended());
    EXPECT_FALSE(console.holding());
    runOn(console);
    EXPECT_EQ(console.endReason(), c.reason) << c.keys;
    EXPECT_EQ(console.holding(), c.held) << c.keys;
    // An end that is not held lets keys through to the machine.
    EXPECT_EQ(console.press(NamedKey::typed('x')), !c.held) << c.keys;
  }
}

TEST(Console, ARestartIsAFreshMachineWithTheSpeedKept) {
  TypingHost host("");
  Console console(standingClock(), host.parts(), EndHold::everyEnd);
  host.console = &console;
  EXPECT_EQ(console.speedText(), "full speed");
  console.slower();
  console.slower();
  console.slower();
  console.faster();
  EXPECT_EQ(console.speedText(), "slowed 2/7");
  runOn(console);
  ASSERT_TRUE(console.holding());
  VirtualPc* before = &console.pc();
  console.restart();
  EXPECT_NE(&console.pc(), before);
  EXPECT_FALSE(console.ended());
  EXPECT_FALSE(console.endReason());
  EXPECT_EQ(console.speedText(), "slowed 2/7");
  // The new machine is slowed as the old one was, and a key reaches it.
  EXPECT_TRUE(console.press(NamedKey::typed('7')));
  EXPECT_EQ(console.pc().keyboard.takeKey(), (Key{'7', 0x08}));
  for (int i = 0; i < 10; ++i) console.faster();
  EXPECT_EQ(console.speedText(), "full speed");
}

TEST(Console, KeysThroughTheMapAndTheBreakRule) {
  TypingHost host("");
  Console console(standingClock(), host.parts());
  Keyboard& keyboard = console.pc().keyboard;
  EXPECT_TRUE(console.press(NamedKey::named(KeyName::f1, {.shift = true})));
  EXPECT_EQ(keyboard.takeKey(), (Key{0, 0x54}));
  EXPECT_FALSE(console.press(NamedKey::typed(0x07)));
  EXPECT_EQ(keyboard.waiting(), 0U);
  // Until the program catches the break, Ctrl+Break is an ordinary key.
  EXPECT_TRUE(console.pressBreak());
  EXPECT_EQ(keyboard.takeKey(), ctrlBreak.key);
  EXPECT_EQ(console.pc().breakFlag.load(), 0);
  keyboard.catchBreak(true);
  EXPECT_TRUE(console.pressBreak());
  EXPECT_EQ(keyboard.waiting(), 0U);
  EXPECT_EQ(console.pc().breakFlag.load(), 0xFF);
  // With Shift as well it is not the break, caught or not.
  console.pc().breakFlag.store(0);
  EXPECT_TRUE(console.press(NamedKey::named(KeyName::breakKey, {.ctrl = true, .shift = true})));
  EXPECT_EQ(console.pc().breakFlag.load(), 0);
  EXPECT_EQ(keyboard.takeKey(), ctrlBreak.key);
}

TEST(Console, AKeyLeavesAHeldEndUnlessItRepeatsOrOnlyShifts) {
  struct Case {
    bool repeat;
    bool loneModifier;
    bool leaves;
  };
  for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false},
                        Case{true, true, false}}) {
    SCOPED_TRACE(testing::Message() << "repeat " << c.repeat << ", lone modifier " << c.loneModifier);
    EXPECT_EQ(Console::keyLeavesEnd(c.repeat, c.loneModifier), c.leaves);
    TypingHost host("1E39\r");
    Console console(standingClock(), host.parts(), EndHold::errorsOnly);
    host.console = &console;
    EXPECT_EQ(runOn(console), 0);
    ASSERT_TRUE(console.holding());
    EXPECT_FALSE(console.over());
    EXPECT_EQ(console.keyAtEnd(c.repeat, c.loneModifier), c.leaves);
    EXPECT_EQ(console.holding(), !c.leaves);
    EXPECT_EQ(console.over(), c.leaves);
    // Left or not, the ended program takes no key.
    EXPECT_FALSE(console.press(NamedKey::typed('5')));
    // A close (the window's button, the page's click) leaves it too.
    console.leaveEnd();
    EXPECT_TRUE(console.over());
  }
  // An end that is not held is over at once, and no key changes that.
  TypingHost host("");
  Console console(standingClock(), host.parts(), EndHold::errorsOnly);
  host.console = &console;
  runOn(console);
  EXPECT_FALSE(console.holding());
  EXPECT_TRUE(console.over());
  EXPECT_FALSE(console.keyAtEnd(false, false));
}

// 1.875 blinks a second: each phase 4/15 s, visible first.
TEST(Console, OneBlinkRuleForEveryFrontEnd) {
  struct Case {
    std::chrono::microseconds at;
    bool visible;
    std::chrono::microseconds nextEdge;
  };
  const Case cases[] = {
      {0us, true, 266667us},
      {266666us, true, 266667us},
      {266667us, false, 533334us},
      {533333us, false, 533334us},
      {533334us, true, 800000us},
      {800000us, false, 1066667us},
      {4'000'000us, false, 4'266'667us},
      // Minutes, days and years on, the edge is still where the phase changes.
      {400s, true, 400'266'667us},
      {24h - 1us, false, 24h},
      {24h * 365 * 30 + 1us, true, 24h * 365 * 30 + 266'667us},
  };
  TypingHost host("");
  Console console(standingClock(), host.parts());
  for (const Case& c : cases) {
    EXPECT_EQ(Console::blinkVisibleAt(c.at), c.visible) << c.at.count();
    EXPECT_EQ(console.nextBlinkEdge(c.at), c.nextEdge) << c.at.count();
    // The edge is the first moment of the other phase.
    EXPECT_NE(Console::blinkVisibleAt(c.nextEdge - 1us), Console::blinkVisibleAt(c.nextEdge)) << c.at.count();
  }
}

TEST(Console, AFrameIsRedrawnOnlyWhenThePictureOrTheBlinkPhaseChanged) {
  TypingHost host("");
  Console console(standingClock(), host.parts());
  EXPECT_TRUE(console.frameChanged(0us));
  Console::Frame first = console.frame(0us);
  EXPECT_TRUE(first.blinkVisible);
  EXPECT_EQ(first.image.width, 640);
  EXPECT_FALSE(console.frameChanged(100'000us));
  // A text mode blinks: the other phase is another frame.
  EXPECT_TRUE(console.frameChanged(300'000us));
  EXPECT_FALSE(console.frame(300'000us).blinkVisible);
  // A new picture is drawn at once; the same one again is not.
  console.pc().display.picture.memory[0] = 'X';
  console.showLivePicture();
  EXPECT_TRUE(console.frameChanged(300'000us));
  console.frame(300'000us);
  console.showLivePicture();
  EXPECT_FALSE(console.frameChanged(300'000us));
  // Graphics modes have no blink, and no blink edge to wake for.
  console.pc().display.setMode(4);
  console.showLivePicture();
  console.frame(0us);
  EXPECT_FALSE(console.frameChanged(300'000us));
  EXPECT_FALSE(console.nextBlinkEdge(0us));
}

// The snapshot's picture is the one shown: once the end is held, the last
// screen the program left, not what the display holds afterwards; the same
// PNG bytes as the headless runner's snapshot of that screen.
TEST(Console, TheSnapshotIsOfThePictureShown) {
  TypingHost host("1E39\r");
  Console console(standingClock(), host.parts(), EndHold::errorsOnly);
  host.console = &console;
  runOn(console);
  ASSERT_TRUE(console.holding());
  console.showLivePicture();
  auto shown = console.snapshotPng();
  ASSERT_TRUE(shown) << shown.error();
  auto expected = encodeScreenPng(*console.lastPicture());
  ASSERT_TRUE(expected) << expected.error();
  EXPECT_EQ(*shown, *expected);
  auto live = encodeScreenPng(console.pc().display.picture);
  ASSERT_TRUE(live) << live.error();
  EXPECT_NE(*shown, *live) << "the display was given back after the report";
}

namespace {
// A counts output that takes `good` writes, then fails every one.
class FailingCounts : public CountsOutput {
 public:
  explicit FailingCounts(int good) : good_(good) {}
  int writes = 0;
  std::string text;
  Result<void> write(const std::string& rows) override {
    if (++writes > good_) return Failure{"cannot write counts.csv: No space left on device"};
    text += rows;
    return {};
  }

 private:
  int good_;
};
}  // namespace

// One policy for every front end: a write that fails ends the run as a
// closed window does, and nothing more is written; a good log numbers each
// study's rows from 1, again after a restart.
TEST(Console, ACountsWriteThatFailsEndsTheRunAsAClose) {
  struct Case {
    int good;
    const char* keys;
    int writes;
    std::optional<EndReason> reason;
  };
  for (const Case& c :
       {Case{0, "36\rs36\rn", 1, EndReason::closed}, Case{5, "36\rs36\rn", 2, EndReason::orderly}}) {
    SCOPED_TRACE(testing::Message() << c.good << " good writes");
    TypingHost host(c.keys);
    Console console(standingClock(), host.parts());
    host.console = &console;
    FailingCounts counts(c.good);
    console.logCountsTo(counts);
    EXPECT_EQ(runOn(console), 0);
    EXPECT_EQ(counts.writes, c.writes);
    EXPECT_EQ(console.endReason(), c.reason);
    EXPECT_EQ(console.countsFailure().has_value(), c.good == 0);
    if (c.good > 0) {
      // Eleven rows a study, the second study numbered 2.
      EXPECT_EQ(std::count(counts.text.begin(), counts.text.end(), '\n'), 22);
      EXPECT_EQ(counts.text.find("1,0,36,true,2,"), 0U) << counts.text;
      EXPECT_NE(counts.text.find("\n2,0,36,true,12,"), std::string::npos) << counts.text;
    }
  }
  // A restarted machine starts its log afresh, as the page's restart does.
  TypingHost host("36\rn");
  Console console(standingClock(), host.parts(), EndHold::everyEnd);
  host.console = &console;
  CountsText first;
  console.logCountsTo(first);
  runOn(console);
  console.restart();
  CountsText second;
  console.logCountsTo(second);
  host.type("36\rn");
  runOn(console);
  for (const CountsText* text : {&first, &second}) {
    EXPECT_EQ(text->text().rfind(CountsLog::header(), 0), 0U);
    EXPECT_NE(text->text().find("\n1,0,36,true,12,"), std::string::npos) << text->text();
    EXPECT_EQ(text->text().find("\n2,"), std::string::npos) << text->text();
  }
}

// The loop's pacing: a frame asked for at once, none again while one is
// awaited, the next a refresh after one came; a blinking screen wakes the
// loop at its blink edge as well.
TEST(Console, AsksForAFrameAtMostOnceARefresh) {
  TypingHost host("");
  Console console(standingClock(), host.parts());
  const auto refresh = 16'667us;
  EXPECT_EQ(console.nextWake(0us, refresh), 0us);
  console.step(0us, refresh);
  // Asked: only the cursor's blink edge is left to wake for.
  EXPECT_EQ(console.nextWake(1000us, refresh), console.nextBlinkEdge(1000us));
  console.pc().display.picture.memory[0] = 'X';
  console.pc().display.publish();
  EXPECT_TRUE(console.step(5000us, refresh));
  EXPECT_EQ(console.shown().memory[0], 'X');
  EXPECT_EQ(console.nextWake(6000us, refresh), 5000us + refresh);
  // Before the refresh has passed, no frame is asked for: one published
  // meanwhile waits to be taken until then.
  console.frame(6000us);
  EXPECT_FALSE(console.step(10000us, refresh));
  EXPECT_EQ(console.nextWake(10000us, refresh), 5000us + refresh);
  console.step(5000us + refresh, refresh);
  EXPECT_EQ(console.nextWake(5000us + refresh + 1us, refresh), console.nextBlinkEdge(5000us + refresh + 1us));
}
