#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "pc/Display.h"
#include "pc/Dos.h"
#include "pc/Keyboard.h"
#include "pc/Speaker.h"
#include "pc/TickClock.h"

// Why the program gives the display back.
enum class EndReason { orderly, breakKey, closed, runTimeError, startUpCheck };

// Told by the program of the moments a front end cares about.
class PcObserver {
 public:
  virtual ~PcObserver() = default;
  // The program is about to give the display back (before the start-up mode
  // returns), or a start-up check has just shown its message.
  virtual void programEnding(EndReason reason) = 0;
  // A study's throws have run to the count asked for; its numbers are final.
  virtual void throwsEnded() {}
};

// The whole machine the program runs on: every platform effect goes through
// here, so the program itself is exact and testable.
struct VirtualPc {
  Display display;
  Keyboard keyboard;
  TickClock clock;
  Speaker speaker;
  Dos dos;
  PcObserver* observer = nullptr;
  // Set by a front end when its window is closed.
  std::atomic<bool> closeRequested{false};
  // FFh after Ctrl+Break, set from the keyboard's thread; cleared by whoever
  // acts on it.
  std::atomic<uint8_t> breakFlag{0};

  void requestClose() {
    closeRequested.store(true);
    keyboard.wake();
  }
};

// Parses "cga", "ega", "vga" or "mda".
bool parseAdapterKind(const std::string& text, AdapterKind& kind);
