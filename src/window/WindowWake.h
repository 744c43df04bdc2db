#pragma once
#include <SDL.h>

#include <atomic>

#include "pc/Host.h"

// Wakes the window's thread from its event wait, from any thread: a new
// frame, the program's end, a stop signal. At most one wake-up waits in
// the queue. Each frame the program publishes wakes it (FrameWake). Besides
// the event, a wake-up makes fd() readable, for a wait on the window
// system's connection that is not SDL's.
class WindowWake : public FrameWake {
 public:
  WindowWake();
  ~WindowWake() override;
  WindowWake(const WindowWake&) = delete;
  WindowWake& operator=(const WindowWake&) = delete;

  void wake();
  void framePublished() override { wake(); }
  // True for the wake-up event, which then may be sent again.
  bool take(const SDL_Event& event);
  // Readable after a wake-up until drain(); -1 when none could be made.
  [[nodiscard]] int fd() const { return fd_; }
  void drain();

 private:
  Uint32 type_;
  std::atomic<bool> queued_{false};
  int fd_ = -1;
};
