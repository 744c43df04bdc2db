#pragma once
#include <functional>

#include "signals/SignalWatch.h"

// Ends the window on SIGINT, SIGTERM or SIGHUP as its close button does.
// The handler only writes the signal's number to a pipe (async-signal-safe);
// a watcher thread reads it and calls `close`. A second signal of the same
// kind takes its default action at once. A signal ignored when the program
// started stays ignored. One at a time per process.
class WindowSignals {
 public:
  explicit WindowSignals(std::function<void()> close);
  WindowSignals(const WindowSignals&) = delete;
  WindowSignals& operator=(const WindowSignals&) = delete;

  // The status a shell gives a process that the first signal ended (130,
  // 143 or 129); `otherwise` when none came.
  [[nodiscard]] int exitStatus(int otherwise) const { return watch_.exitStatus(otherwise); }

 private:
  SignalWatch watch_;
};
