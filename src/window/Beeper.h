#pragma once
#include <SDL.h>

#include <chrono>

#include "pc/Speaker.h"

// Plays the speaker's beeps as square waves through the sound output,
// queued one after another so the program never waits for them.
class Beeper {
 public:
  Beeper() = default;
  ~Beeper();
  Beeper(const Beeper&) = delete;
  Beeper& operator=(const Beeper&) = delete;

  // False when there is no sound output; the program then runs silent.
  bool open();
  // Queues every beep waiting in the speaker and tells it when they end.
  void play(Speaker& speaker);

 private:
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 0;
  // How long a sample waits in the device's buffer before it sounds.
  std::chrono::milliseconds latency_{0};
  std::chrono::steady_clock::time_point busyUntil_{};
};
