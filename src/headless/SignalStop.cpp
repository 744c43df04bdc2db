#include "headless/SignalStop.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>

namespace {
// Shared with the handler, so lock-free atomics only.
// The write end of the pipe; -1 when no SignalStop is in place.
std::atomic<int> signalPipe{-1};
// One bit per signal number already received once.
std::atomic<unsigned> signalsSeen{0};
// Holds in force, and a second signal waiting for them to end (0 if none).
std::atomic<int> holds{0};
std::atomic<int> deferredSignal{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free,
              "the signal handler needs lock-free atomics");

// The signal's default action, now: async-signal-safe calls only.
void endBySignal(int number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(number, &action, nullptr);
  ::raise(number);
}

extern "C" void onStopSignal(int number) {
  int saved = errno;
  unsigned bit = 1u << number;
  if ((signalsSeen.fetch_or(bit) & bit) != 0) {
    // The second of its kind. The hold's end sees the deferred signal if
    // this handler does not see the hold gone (both sequentially consistent).
    deferredSignal.store(number);
    if (holds.load() == 0) endBySignal(number);
  } else {
    auto byte = static_cast<unsigned char>(number);
    int fd = signalPipe.load();
    if (fd >= 0) [[maybe_unused]]
      auto written = ::write(fd, &byte, 1);
  }
  errno = saved;
}
}  // namespace

SignalStop::SignalStop(VirtualPc& pc) : SignalStop([&pc](int) { pc.requestClose(); }) {}

SignalStop::SignalStop(std::function<void(int)> stop) : stop_(std::move(stop)) {
  signalsSeen.store(0);
  deferredSignal.store(0);
  if (::pipe2(pipe_, O_CLOEXEC) != 0) return;
  // The handler must never block, even if the watcher were slow to read.
  ::fcntl(pipe_[1], F_SETFL, O_NONBLOCK);
  signalPipe.store(pipe_[1]);
  watcher_ = std::thread([this] { watch(); });
  for (auto& taken : taken_) {
    struct sigaction current {};
    if (::sigaction(taken.number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    taken.installed = ::sigaction(taken.number, &action, &taken.previous) == 0;
  }
}

SignalStop::~SignalStop() {
  for (auto& taken : taken_)
    if (taken.installed) ::sigaction(taken.number, &taken.previous, nullptr);
  if (!watcher_.joinable()) return;
  signalPipe.store(-1);
  unsigned char stop = 0;
  while (::write(pipe_[1], &stop, 1) < 0 && errno == EINTR) {
  }
  watcher_.join();
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

int SignalStop::exitStatus(int otherwise) const {
  int signal = received();
  return signal != 0 ? 128 + signal : otherwise;
}

void SignalStop::watch() {
  for (;;) {
    unsigned char byte = 0;
    ssize_t count = ::read(pipe_[0], &byte, 1);
    if (count < 0 && errno == EINTR) continue;
    if (count != 1 || byte == 0) return;
    int none = 0;
    received_.compare_exchange_strong(none, byte);
    if (stop_) stop_(byte);
  }
}

SignalHold::SignalHold() { holds.fetch_add(1); }

SignalHold::~SignalHold() {
  if (holds.fetch_sub(1) != 1) return;
  int number = deferredSignal.load();
  if (number == 0) return;
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, number);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  endBySignal(number);
}
