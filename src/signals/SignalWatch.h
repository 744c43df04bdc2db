#pragma once
#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

// Takes SIGINT, SIGTERM and SIGHUP for a front end that answers them on a
// thread of its own. The handler only writes the first signal of a kind to
// a pipe (async-signal-safe); a watcher thread reads it and calls `first`.
// The second of a kind calls `second` in the handler itself, so it must be
// async-signal-safe too. A signal ignored when the program started stays
// ignored; the handlers are given back as they were. One at a time per
// process.
class SignalWatch {
 public:
  SignalWatch(std::function<void(int signal)> first, void (*second)(int signal));
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The first signal received, 0 if none.
  [[nodiscard]] int received() const { return received_.load(); }
  // The status a shell gives a process that signal ended: 128 plus its
  // number (130, 143, 129); `otherwise` when none came.
  [[nodiscard]] int exitStatus(int otherwise) const;

 private:
  void watch();
  std::function<void(int)> first_;
  int pipe_[2] = {-1, -1};
  std::atomic<int> received_{0};
  std::thread watcher_;
  struct Taken {
    int number;
    bool installed = false;
    struct sigaction previous {};
  };
  Taken taken_[3] = {{SIGINT}, {SIGTERM}, {SIGHUP}};
};

// Sets `handler` for the signal unless it was ignored when the program
// started (a background job's SIGINT); `previous`, if given, keeps what was
// there. True when the handler is in place.
bool takeSignal(int number, void (*handler)(int), struct sigaction* previous);

// The signal's default action, now: async-signal-safe calls only.
void endBySignal(int number);
