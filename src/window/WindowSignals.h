#pragma once
#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

// Ends the window on SIGINT, SIGTERM or SIGHUP as its close button does.
// The handler only writes the signal's number to a pipe (async-signal-safe);
// a watcher thread reads it and calls `close`. A second signal of the same
// kind takes its default action at once. A signal ignored when the program
// started stays ignored. One at a time per process.
class WindowSignals {
 public:
  explicit WindowSignals(std::function<void()> close);
  ~WindowSignals();
  WindowSignals(const WindowSignals&) = delete;
  WindowSignals& operator=(const WindowSignals&) = delete;

  // The status a shell gives a process that the first signal ended (130,
  // 143 or 129); `otherwise` when none came.
  [[nodiscard]] int exitStatus(int otherwise) const;

 private:
  void watch();
  std::function<void()> close_;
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
