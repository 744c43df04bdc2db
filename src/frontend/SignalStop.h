#pragma once
#include <atomic>
#include <csignal>
#include <thread>

#include "pc/VirtualPc.h"

// Ends a run on SIGINT or SIGTERM the way closing the window does: the PC is
// asked to close, which the program honours at its next counter print or key
// read. The handler itself only writes the signal's number to a pipe (an
// async-signal-safe call); a watcher thread reads it and makes the request.
// A second signal of the same kind takes its default action at once. A
// signal ignored when the program started stays ignored.
class SignalStop {
 public:
  explicit SignalStop(VirtualPc& pc);
  ~SignalStop();
  SignalStop(const SignalStop&) = delete;
  SignalStop& operator=(const SignalStop&) = delete;

  // The first signal received (SIGINT or SIGTERM), 0 if none.
  [[nodiscard]] int received() const { return received_.load(); }

 private:
  void watch();
  VirtualPc& pc_;
  int pipe_[2] = {-1, -1};
  std::atomic<int> received_{0};
  std::thread watcher_;
  struct Taken {
    int number;
    bool installed = false;
    struct sigaction previous {};
  };
  Taken taken_[2] = {{SIGINT}, {SIGTERM}};
};
