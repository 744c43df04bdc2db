#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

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

// Feeds keys on demand: the headless runner types its script here, one key
// each time the program waits and none is waiting.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // The program found the buffer empty and waits (blocking read) or polls.
  virtual void programWaits(bool blocking) = 0;
};

// The type-ahead buffer, filled from the front end's thread, emptied by the
// program's. Every press passes the installed handler first.
class Keyboard {
 public:
  // The handler sees the make code and shift state; returning true swallows
  // the press so it never reaches the buffer.
  using Handler = std::function<bool(uint8_t scan, ShiftState shift)>;

  void press(Key key, ShiftState shift);
  void setHandler(Handler handler);

  bool hasKey();
  // Removes the oldest key; a zero key when the buffer is empty.
  Key takeKey();
  void discardAll();

  // Called by the program when it finds the buffer empty. Returns once a key
  // may be waiting, after `timeout` at the latest; a key source answers at once.
  // Polls (not blocking) that follow one another with nothing pressed in
  // between wait twice as long each time, up to pollWaitLimit, so a program
  // polling at a prompt sleeps; a key, a close or the break key still end
  // any wait at once.
  void waitForKey(bool blocking, std::chrono::microseconds timeout);
  static constexpr std::chrono::microseconds pollWaitLimit{64'000};
  // Wakes a waiting program (close requests, break key).
  void wake();

  void setSource(KeySource* source) { source_ = source; }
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
  Handler handler_;
  std::mutex handlerMutex_;
  KeySource* source_ = nullptr;
  std::atomic<bool> nonEmpty_{false};
};
