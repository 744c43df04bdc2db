#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>

struct Beep {
  uint32_t frequency = 800;
  uint32_t milliseconds = 250;
};

// The PC speaker: beeps are queued by the program and played by a front end;
// printing never waits for them.
class Speaker {
 public:
  void beep(Beep beep);
  // Front end side: take the next beep to play, if any.
  bool takeBeep(Beep& beep);
  // Front end side: the sound output will be busy until this moment.
  void playingUntil(std::chrono::steady_clock::time_point end);
  // Lets queued sound finish (bounded), then switches the speaker off.
  void finish();
  void switchOff();
  [[nodiscard]] uint64_t beepsQueued();
  void setPlayed(bool played) { played_ = played; }

 private:
  std::mutex mutex_;
  std::deque<Beep> queue_;
  uint64_t total_ = 0;
  bool played_ = false;  // a front end plays the queue
  std::chrono::steady_clock::time_point busyUntil_{};
};
