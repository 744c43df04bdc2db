/*
 * Merges wake-ups: queued_ blocks further pushes until take clears it or a push fails.
 */
#include "window/WindowWake.h"

void WindowWake::wake() {
  if (type_ == static_cast<Uint32>(-1) || queued_.exchange(true)) return;
  SDL_Event event{};
  event.type = type_;
  if (SDL_PushEvent(&event) <= 0) queued_.store(false);
}

bool WindowWake::take(const SDL_Event& event) {
  if (event.type != type_) return false;
  queued_.store(false);
  return true;
}
