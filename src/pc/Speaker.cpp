/*
 * Passes beeps from the program to a front end through a mutex-guarded queue. The front end pops
 * beeps and reports how long its output stays busy, and finish() polls both before clearing what
 * is left.
 */
#include "pc/Speaker.h"

#include <thread>

void Speaker::beep(Beep beep) {
  std::lock_guard lock(mutex_);
  // Counted even when nothing plays the queue, so beepsQueued() includes beeps that were dropped.
  ++total_;
  if (played_) queue_.push_back(beep);
}

bool Speaker::takeBeep(Beep& beep) {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return false;
  beep = queue_.front();
  queue_.pop_front();
  return true;
}

void Speaker::playingUntil(std::chrono::steady_clock::time_point end) {
  std::lock_guard lock(mutex_);
  busyUntil_ = end;
}

void Speaker::finish() {
  using namespace std::chrono;
  auto giveUp = steady_clock::now() + seconds(2);
  for (;;) {
    {
      // The lock ends before the sleep, so takeBeep() can drain the queue meanwhile.
      std::lock_guard lock(mutex_);
      if (!played_ || (queue_.empty() && steady_clock::now() >= busyUntil_)) break;
    }
    if (steady_clock::now() >= giveUp) break;
    std::this_thread::sleep_for(milliseconds(5));
  }
  switchOff();
}

void Speaker::switchOff() {
  std::lock_guard lock(mutex_);
  queue_.clear();
}

uint64_t Speaker::beepsQueued() {
  std::lock_guard lock(mutex_);
  return total_;
}
