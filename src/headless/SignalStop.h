#pragma once
#include <functional>

#include "signals/SignalWatch.h"

// Ends a run on SIGINT, SIGTERM or SIGHUP the way closing the window does.
// The handler itself only writes the signal's number to a pipe (an
// async-signal-safe call); a watcher thread reads it and calls `stop`. A
// second signal of the same kind ends the process at once by its default
// action, except while a SignalHold is held (files being put in place):
// then as soon as the last hold ends. A signal ignored when the program
// started stays ignored. One at a time per process.
class SignalStop {
 public:
  explicit SignalStop(std::function<void(int signal)> stop);
  ~SignalStop();
  SignalStop(const SignalStop&) = delete;
  SignalStop& operator=(const SignalStop&) = delete;

  // The first signal received (SIGINT, SIGTERM or SIGHUP), 0 if none.
  [[nodiscard]] int received() const { return watch_.received(); }
  // The status a shell gives a process that signal ended: 128 plus its
  // number (130, 143, 129); `otherwise` when none came.
  [[nodiscard]] int exitStatus(int otherwise) const { return watch_.exitStatus(otherwise); }

 private:
  SignalWatch watch_;
};

// Held while a set of files is written and renamed into place: a second
// stop signal then waits for the last hold to end, so it never leaves a
// temporary file or a set with only some of its files. Holds nest and may
// be held on any thread.
class SignalHold {
 public:
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;
};
