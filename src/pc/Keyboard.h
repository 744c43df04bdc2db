#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "pc/Host.h"

// One key as the keyboard buffer holds it; extended keys have character 0.
struct Key {
  uint8_t character = 0;
  uint8_t scan = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

struct ShiftState {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

// The make code of Scroll Lock, which is Break with Ctrl (Pause on later
// keyboards sends the same).
constexpr uint8_t breakScan = 0x46;

// The type-ahead buffer, filled from the front end's thread, emptied by the
// program's.
class Keyboard {
 public:
  // Ctrl+Break sets `breakFlag` to FFh while the break is caught.
  Keyboard(const Host& host, std::atomic<uint8_t>& breakFlag) : host_(host), breakFlag_(breakFlag) {}

  // From any thread. While the break is caught, Ctrl (without Shift or Alt)
  // with the break scan code sets the break flag and never reaches the
  // buffer; with Shift or Alt it is an ordinary extended key.
  void press(Key key, ShiftState shift);
  // The program catches the break while it runs, and lets go when it ends.
  void catchBreak(bool on) { catchBreak_.store(on); }

  bool hasKey();
  // Removes the oldest key; a zero key when the buffer is empty.
  Key takeKey();
  void discardAll();

  // Called by the program when it finds the buffer empty. Returns once a key
  // may be waiting, after `timeout` at the latest; a host that answers the
  // wait itself (Host::programWaits) returns at once.
  // Polls (not blocking) that follow one another with nothing pressed in
  // between wait twice as long each time, up to pollWaitLimit, so a program
  // polling at a prompt sleeps; a key, a close or the break key still end
  // any wait at once.
  void waitForKey(bool blocking, std::chrono::microseconds timeout);
  static constexpr std::chrono::microseconds pollWaitLimit{64'000};
  // Wakes a waiting program (close requests, break key).
  void wake();

  [[nodiscard]] size_t waiting();

 private:
  static constexpr size_t capacity = 16;  // one slot stays free, as in the BIOS
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::array<Key, capacity> ring_{};
  size_t head_ = 0;
  size_t tail_ = 0;
  uint64_t events_ = 0;
  uint64_t eventsAtLastPoll_ = 0;
  std::chrono::microseconds pollWait_{0};
  const Host& host_;
  std::atomic<uint8_t>& breakFlag_;
  std::atomic<bool> catchBreak_{false};
  std::atomic<bool> nonEmpty_{false};
};
