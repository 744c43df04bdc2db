#pragma once
#include <SDL.h>

#include <chrono>
#include <optional>

#include "frontend/Console.h"

// Plays the speaker's beeps as square waves through the sound output,
// queued one after another so the program never waits for them. The output
// is opened at the first beep and closed once the sound has ended, so a
// study without beeps never touches the sound system, and an open device
// does not keep a thread busy feeding it silence.
class Beeper {
 public:
  Beeper() = default;
  ~Beeper();
  Beeper(const Beeper&) = delete;
  Beeper& operator=(const Beeper&) = delete;

  // Queues every beep the console has waiting and tells it when they end;
  // without a sound output they are dropped.
  void play(Console& console);
  // When the output, open now, has played everything queued.
  [[nodiscard]] std::optional<std::chrono::steady_clock::time_point> busyUntil() const;

 private:
  bool open();
  void close();
  SDL_AudioDeviceID device_ = 0;
  bool failed_ = false;  // no sound output: not tried again
  int rate_ = 0;
  // How long a sample waits in the device's buffer before it sounds.
  std::chrono::milliseconds latency_{0};
  std::chrono::steady_clock::time_point busyUntil_{};
};
