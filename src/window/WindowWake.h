#pragma once
#include <SDL.h>

#include <atomic>

// Wakes the window's thread from its event wait, from any thread: a new
// frame, the program's end. At most one wake-up waits in the queue.
class WindowWake {
 public:
  WindowWake() : type_(SDL_RegisterEvents(1)) {}
  void wake();
  // True for the wake-up event, which then may be sent again.
  bool take(const SDL_Event& event);

 private:
  Uint32 type_;
  std::atomic<bool> queued_{false};
};
