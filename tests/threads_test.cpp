#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "frontend/Console.h"
#include "study/Driver.h"
#include "study/Lifecycle.h"
#include "support/ProgramThread.h"

// The program on its own thread, fed and watched from another the way the
// window does it: frames asked for and taken, keys pressed, closing.
namespace {
using namespace std::chrono_literals;

// The window's host: it hears of the end and of each published frame, on
// the program's thread.
struct WindowLike : ProgramEvents, FrameWake {
  Console console{MachineOptions{}, {.frames = this, .events = this}};
  VirtualPc& pc = console.pc();
  std::atomic<int> ends{0};
  std::atomic<int> reason{-1};
  std::atomic<int> announced{0};
  void programEnding(EndReason why) override {
    reason.store(static_cast<int>(why));
    ends.fetch_add(1);
  }
  void framePublished() override { announced.fetch_add(1); }
};

// Waits (bounded, about 8 s) until the latest frame satisfies the test; on
// a timeout says what the last frame showed.
template <typename Test>
testing::AssertionResult waitForFrame(VirtualPc& pc, Test test) {
  DisplayPicture frame;
  uint64_t serial = 0;
  bool any = false;
  for (int i = 0; i < 4000; ++i) {
    pc.display.requestFrame();
    if (pc.display.takeFrame(frame, serial)) {
      any = true;
      if (test(frame)) return testing::AssertionSuccess();
    }
    std::this_thread::sleep_for(2ms);
  }
  if (!any) return testing::AssertionFailure() << "no frame came in 8 s";
  return testing::AssertionFailure() << "the awaited frame did not come in 8 s; the last one:\n"
                                     << describePicture(frame);
}

void type(VirtualPc& pc, const std::string& text) {
  for (char c : text) pc.keyboard.press({static_cast<uint8_t>(c), 0}, {});
}

bool titleAsks(const DisplayPicture& f) { return f.mode == 1 && f.cursorRow == 14 && f.cursorShown; }
bool againAsks(const DisplayPicture& f) { return f.mode == 5 && f.cursorRow == 4; }
}  // namespace

TEST(Threads, KeysFramesAndTheBreakKeyFromAnotherThread) {
  WindowLike window;
  window.pc.clock.standStill(0);
  ProgramThread program(window.pc, dicestudyProgram());
  ASSERT_TRUE(waitForFrame(window.pc, titleAsks));
  type(window.pc, "300\r");
  ASSERT_TRUE(waitForFrame(window.pc, againAsks));
  // At the again prompt a break waits for the next key, which is not examined.
  window.pc.keyboard.press(ctrlBreak.key, ctrlBreak.shift);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(window.ends.load(), 0);
  type(window.pc, "s");
  auto status = program.waitForEnd(10s);
  ASSERT_TRUE(status) << "the program did not end on the key after the break";
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(window.reason.load(), static_cast<int>(EndReason::breakKey));
}

TEST(Threads, ClosingDuringALongSimulationEndsAtOnce) {
  WindowLike window;
  ProgramThread program(window.pc, dicestudyProgram());
  ASSERT_TRUE(waitForFrame(window.pc, titleAsks));
  type(window.pc, "3E38\r");
  ASSERT_TRUE(waitForFrame(window.pc, [](const DisplayPicture& f) { return f.mode == 5; }));
  window.pc.requestClose();
  auto status = program.waitForEnd(10s);
  ASSERT_TRUE(status) << "the simulation ran on for 10 s after the window was closed";
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(window.reason.load(), static_cast<int>(EndReason::closed));
}

TEST(Threads, ASlowedPcStillAnswersAndEnds) {
  WindowLike window;
  window.pc.display.setThrottle(64);
  ProgramThread program(window.pc, dicestudyProgram());
  ASSERT_TRUE(waitForFrame(window.pc, titleAsks));
  type(window.pc, "50\r");
  ASSERT_TRUE(waitForFrame(window.pc, againAsks));
  type(window.pc, "xn");
  auto status = program.waitForEnd(10s);
  ASSERT_TRUE(status) << "the program did not end on n";
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(window.reason.load(), static_cast<int>(EndReason::orderly));
}

// A window sleeps until the program has something new to show: while the
// program waits for a key with its screen unchanged, asking for frames
// brings none, and the host that wakes a window hears of no frame; a key
// that changes the screen brings a frame at once, announced.
TEST(Threads, AWaitingProgramSendsNoFrameUntilItsScreenChanges) {
  WindowLike window;
  std::atomic<int>& announced = window.announced;
  ProgramThread program(window.pc, dicestudyProgram());
  ASSERT_TRUE(waitForFrame(window.pc, titleAsks));
  // The prompt is on the screen; let any last frame of it arrive.
  DisplayPicture frame;
  uint64_t serial = 0;
  window.pc.display.requestFrame();
  std::this_thread::sleep_for(200ms);
  window.pc.display.takeFrame(frame, serial);
  int before = announced.load();
  int frames = 0;
  for (int i = 0; i < 50; ++i) {
    window.pc.display.requestFrame();
    std::this_thread::sleep_for(10ms);
    if (window.pc.display.takeFrame(frame, serial)) ++frames;
  }
  EXPECT_EQ(frames, 0) << "frames of an unchanged screen while the program waited";
  EXPECT_EQ(announced.load(), before);
  window.pc.display.requestFrame();
  type(window.pc, "7");
  bool echoed = false;
  for (int i = 0; i < 2000 && !echoed; ++i) {
    std::this_thread::sleep_for(2ms);
    echoed = window.pc.display.takeFrame(frame, serial) && frame.memory[2 * (13 * 40 + 14)] == '7';
  }
  EXPECT_TRUE(echoed) << describePicture(frame);
  EXPECT_GT(announced.load(), before);
  program.closeAndWait("the test ended");
}
