#pragma once
#include <atomic>
#include <csignal>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

// The signals whose default action ends the process, each of which a front
// end turns into an orderly end: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
// SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPWR,
// SIGIO, SIGSYS, SIGTRAP, SIGSTKFLT and the real-time signals the C library
// leaves to programs (SIGRTMIN to SIGRTMAX).
const std::vector<int>& endingSignals();
// The faults, which end the process too but cannot be put off: SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT.
const std::vector<int>& faultSignals();

// The signal's default action, now: async-signal-safe calls only.
void endBySignal(int number);

// What a SignalWatch takes, and what each signal does.
struct SignalPlan {
  // The first of each kind is told; a second of a kind calls `second` in
  // the handler itself, so it must be async-signal-safe.
  std::vector<int> stops{SIGINT, SIGTERM, SIGHUP};
  void (*second)(int signal) = endBySignal;
  // Told every time (a terminal's SIGWINCH, SIGCONT, SIGTSTP).
  std::vector<int> notices;
  // `fault` runs in the handler (async-signal-safe), then the disposition
  // that was there before takes the signal. SIGTRAP and SIGSYS that the
  // system raises for the running code (a trap instruction, a forbidden
  // call) are faults too, whatever list they are in.
  std::vector<int> faults;
  void (*fault)(int signal) = nullptr;
  // Called on a watcher thread with each signal told. Without it nothing
  // is started: the front end polls descriptor() and reads them with next().
  std::function<void(int signal)> told;
};

// Takes signals for a front end that answers them in its own time. The
// handler only writes a signal to tell to a pipe (async-signal-safe). A stop
// or notice is taken only where its disposition is still the default (one
// ignored when the program started, as SIGINT is for a script's background
// jobs, or handled by a tool loaded before, stays so); a fault is taken
// unless ignored, and passed on. SIGPIPE and SIGXFSZ that the system sends
// for one of the process's own writes are not stops: the write fails and
// says so. The handlers are given back as they were found. One at a time
// per process.
class SignalWatch {
 public:
  explicit SignalWatch(SignalPlan plan);
  // SIGINT, SIGTERM and SIGHUP, the first of each told to `first`.
  SignalWatch(std::function<void(int signal)> first, void (*second)(int signal));
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The first stop signal received, 0 if none (set in the handler).
  [[nodiscard]] int received() const;
  // The status a shell gives a process that signal ended: 128 plus its
  // number (130, 143, 129); `otherwise` when none came.
  [[nodiscard]] int exitStatus(int otherwise) const;
  // Whether the signal is one of the plan's stops.
  [[nodiscard]] bool isStop(int number) const;

  // Without a `told` callback: readable while signals wait to be read.
  [[nodiscard]] int descriptor() const { return pipe_[0]; }
  [[nodiscard]] bool ready() const { return pipe_[0] >= 0; }
  // The next signal told, if one waits.
  std::optional<int> next();

  // Stops the process as SIGTSTP's default action does (a terminal's
  // Ctrl+Z), and returns once it is continued, the handler in place again.
  // Where no one could continue it (a group no shell controls) the system
  // does not stop it and this returns at once.
  void stopProcess();

 private:
  void watch();
  void take(int number, bool fault);
  SignalPlan plan_;
  int pipe_[2] = {-1, -1};
  std::thread watcher_;
  struct Taken {
    int number;
    struct sigaction previous {};
  };
  std::vector<Taken> taken_;
};

// pipe2(2) with `flags`, each end moved above the standard descriptors: a
// program started with one of them closed must find it closed, not taken
// by its own pipe. False with errno.
bool pipeAboveStandard(int ends[2], int flags);
