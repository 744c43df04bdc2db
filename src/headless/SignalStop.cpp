#include "headless/SignalStop.h"

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <utility>

namespace {
// Shared with the handler, so lock-free atomics only.
// Holds in force, and a second signal waiting for them to end (0 if none).
std::atomic<int> holds{0};
std::atomic<int> deferredSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

// In the handler: async-signal-safe calls only.
void onSecondSignal(int number) {
  // The hold's end sees the deferred signal if this handler does not see
  // the hold gone (both sequentially consistent).
  deferredSignal.store(number);
  if (holds.load() == 0) endBySignal(number);
}

// No second signal is waiting before the handler is in place.
auto armed() {
  deferredSignal.store(0);
  return onSecondSignal;
}
}  // namespace

SignalStop::SignalStop(std::function<void(int)> stop) : watch_(std::move(stop), armed()) {}

SignalStop::~SignalStop() = default;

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
