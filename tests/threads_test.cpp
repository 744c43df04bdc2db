#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "frontend/HeadlessRun.h"
#include "runtime/Lifecycle.h"
#include "study/StudyState.h"

// The program on its own thread, fed and watched from another the way the
// window does it: frames asked for and taken, keys pressed, closing.
namespace {
struct WindowLike : PcObserver {
  VirtualPc pc;
  std::atomic<int> ends{0};
  std::atomic<int> reason{-1};
  void programEnding(EndReason why) override {
    reason.store(static_cast<int>(why));
    ends.fetch_add(1);
  }
};

// Waits (bounded) until the latest frame satisfies the test.
template <typename Test>
bool waitForFrame(VirtualPc& pc, Test test) {
  DisplayPicture frame;
  uint64_t serial = 0;
  for (int i = 0; i < 4000; ++i) {
    pc.display.requestFrame();
    if (pc.display.takeFrame(frame, serial) && test(frame)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

void type(VirtualPc& pc, const std::string& text) {
  for (char c : text) pc.keyboard.press({static_cast<uint8_t>(c), 0}, {});
}

bool titleAsks(const DisplayPicture& f) { return f.mode == 1 && f.cursorRow == 14 && f.cursorShown; }
bool againAsks(const DisplayPicture& f) { return f.mode == 5 && f.cursorRow == 4; }
}  // namespace

TEST(Threads, KeysFramesAndTheBreakKeyFromAnotherThread) {
  WindowLike window;
  window.pc.observer = &window;
  window.pc.clock.standStill(0);
  auto program = std::async(std::launch::async, [&] { return startUp(window.pc, dicestudyProgram()); });
  ASSERT_TRUE(waitForFrame(window.pc, titleAsks));
  type(window.pc, "300\r");
  ASSERT_TRUE(waitForFrame(window.pc, againAsks));
  // At the again prompt a break waits for the next key, which is not examined.
  window.pc.keyboard.press({0, 0x46}, {true, false, false});
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(window.ends.load(), 0);
  type(window.pc, "s");
  ASSERT_EQ(program.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(program.get(), 0);
  EXPECT_EQ(window.reason.load(), static_cast<int>(EndReason::breakKey));
}

TEST(Threads, ClosingDuringALongSimulationEndsAtOnce) {
  WindowLike window;
  window.pc.observer = &window;
  auto program = std::async(std::launch::async, [&] { return startUp(window.pc, dicestudyProgram()); });
  ASSERT_TRUE(waitForFrame(window.pc, titleAsks));
  type(window.pc, "3E38\r");
  ASSERT_TRUE(waitForFrame(window.pc, [](const DisplayPicture& f) { return f.mode == 5; }));
  window.pc.requestClose();
  ASSERT_EQ(program.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(program.get(), 0);
  EXPECT_EQ(window.reason.load(), static_cast<int>(EndReason::closed));
}

TEST(Threads, ASlowedPcStillAnswersAndEnds) {
  WindowLike window;
  window.pc.observer = &window;
  window.pc.display.setThrottle(64);
  auto program = std::async(std::launch::async, [&] { return startUp(window.pc, dicestudyProgram()); });
  ASSERT_TRUE(waitForFrame(window.pc, titleAsks));
  type(window.pc, "50\r");
  ASSERT_TRUE(waitForFrame(window.pc, againAsks));
  type(window.pc, "xn");
  ASSERT_EQ(program.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(window.reason.load(), static_cast<int>(EndReason::orderly));
}
