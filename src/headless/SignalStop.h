#pragma once
#include <atomic>
#include <functional>

#include "frontend/Console.h"
#include "signals/SignalWatch.h"

// Ends a run on any signal whose default action would end the process
// (endingSignals()) the way closing the window does. The handler itself only
// writes the signal's number to a pipe (an async-signal-safe call); a
// watcher thread reads it, asks the run to close and makes descriptor()
// readable, which every wait on a slow file watches too. A second signal of
// the same kind ends the process at once by its default action, except
// while a SignalHold is held (files being put in place): then as soon as the
// last hold ends. A signal ignored when the program started stays ignored.
// One at a time per process.
class SignalStop {
 public:
  // In place before anything is read or written; the run to close is
  // named later (closeOnStop).
  SignalStop();
  // Calls `stop` on the watcher's thread as well.
  explicit SignalStop(std::function<void(int signal)> stop);
  ~SignalStop();
  SignalStop(const SignalStop&) = delete;
  SignalStop& operator=(const SignalStop&) = delete;

  // Asks `console` to close on the first signal, at once if one has come;
  // the console must outlive this SignalStop. The program honours it at its
  // next counter print or key read.
  void closeOnStop(Console& console);
  // Readable once a signal has come (never read: it stays so).
  [[nodiscard]] int descriptor() const { return stopped_.ends[0]; }

  // The first signal received, 0 if none.
  [[nodiscard]] int received() const { return watch_.received(); }
  // The status a shell gives a process that signal ended: 128 plus its
  // number (130, 143, 129); `otherwise` when none came.
  [[nodiscard]] int exitStatus(int otherwise) const { return watch_.exitStatus(otherwise); }

 private:
  void stopped(int signal);
  std::function<void(int)> stop_;
  std::atomic<Console*> console_{nullptr};
  struct Pipe {
    Pipe();
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int ends[2] = {-1, -1};
  };
  Pipe stopped_;  // made before the watch, which may write to it at once
  SignalWatch watch_;
};

// The descriptor of the SignalStop in place (see descriptor()), -1 if none:
// for the waits made before the run exists (the key script's).
int signalStopDescriptor();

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
