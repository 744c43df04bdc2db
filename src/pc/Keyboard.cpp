/*
 * Passes keys from the front end to the program through a ring buffer guarded by mutex_. nonEmpty_
 * mirrors the ring's state so hasKey needs no lock, and events_ counts presses and wakes so a
 * waiting program notices those that store no key.
 */
#include "pc/Keyboard.h"

#include <algorithm>

void Keyboard::press(Key key, ShiftState shift) {
  bool isBreak = key.scan == breakScan && shift.ctrl && !shift.shift && !shift.alt;
  std::lock_guard lock(mutex_);
  ++events_;
  if (isBreak && catchBreak_.load()) {
    breakFlag_.store(0xFF);
    arrived_.notify_all();
    return;
  }
  size_t next = (tail_ + 1) % capacity;
  // When 15 keys are waiting, a new one is dropped.
  if (next != head_) {
    ring_[tail_] = key;
    tail_ = next;
    nonEmpty_.store(true, std::memory_order_release);
  }
  arrived_.notify_all();
}

bool Keyboard::hasKey() { return nonEmpty_.load(std::memory_order_acquire); }

Key Keyboard::takeKey() {
  std::lock_guard lock(mutex_);
  if (head_ == tail_) return {};
  Key key = ring_[head_];
  head_ = (head_ + 1) % capacity;
  nonEmpty_.store(head_ != tail_, std::memory_order_release);
  return key;
}

void Keyboard::discardAll() {
  std::lock_guard lock(mutex_);
  head_ = tail_;
  nonEmpty_.store(false, std::memory_order_release);
}

size_t Keyboard::waiting() {
  std::lock_guard lock(mutex_);
  return (tail_ + capacity - head_) % capacity;
}

void Keyboard::waitForKey(bool blocking, std::chrono::microseconds timeout) {
  if (host_.programWaits(blocking)) return;
  std::unique_lock lock(mutex_);
  uint64_t seen = events_;
  if (!blocking) {
    bool idle = seen == eventsAtLastPoll_ && pollWait_.count() > 0;
    // With a 4 ms timeout, idle polls wait 4, 8, 16, 32 and then 64 ms; any event restarts at 4.
    pollWait_ = idle ? std::min(pollWait_ * 2, std::max(pollWaitLimit, timeout)) : timeout;
    eventsAtLastPoll_ = seen;
    timeout = pollWait_;
  }
  // The ring test catches a key stored before the lock was taken, which seen already includes.
  arrived_.wait_for(lock, timeout, [&] { return events_ != seen || head_ != tail_; });
}

void Keyboard::wake() {
  std::lock_guard lock(mutex_);
  ++events_;
  arrived_.notify_all();
}
