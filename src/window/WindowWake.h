#pragma once
#include <SDL.h>

#include <atomic>

#include "pc/Host.h"

// Wakes the window's thread from its event wait, from any thread: a new
// frame, the program's end. At most one wake-up waits in the queue.
// Each frame the program publishes wakes it (FrameWake).
class WindowWake : public FrameWake {
 public:
  WindowWake() : type_(SDL_RegisterEvents(1)) {}
  void wake();
  void framePublished() override { wake(); }
  // True for the wake-up event, which then may be sent again.
  bool take(const SDL_Event& event);

 private:
  Uint32 type_;
  std::atomic<bool> queued_{false};
};
