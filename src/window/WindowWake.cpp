/*
 * Joins wake-ups from several threads into one queued SDL event, with an eventfd written after it
 * for a poll outside SDL.
 */
#include "window/WindowWake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

WindowWake::WindowWake() : type_(SDL_RegisterEvents(1)), fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WindowWake::~WindowWake() {
  if (fd_ >= 0) ::close(fd_);
}

void WindowWake::wake() {
  if (type_ == static_cast<Uint32>(-1) || queued_.exchange(true)) return;
  SDL_Event event{};
  event.type = type_;
  if (SDL_PushEvent(&event) <= 0) {
    // Left set after a failed push, the flag would block each later wake-up.
    queued_.store(false);
    return;
  }
  // After the event: a wait that the descriptor ends finds it queued.
  if (fd_ >= 0) {
    uint64_t one = 1;
    (void)!::write(fd_, &one, sizeof one);
  }
}

void WindowWake::drain() {
  // One read sets the eventfd's count back to zero, however many writes it holds.
  uint64_t count = 0;
  if (fd_ >= 0) (void)!::read(fd_, &count, sizeof count);
}

bool WindowWake::take(const SDL_Event& event) {
  if (event.type != type_) return false;
  queued_.store(false);
  return true;
}
