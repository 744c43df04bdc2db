#include "headless/SignalStop.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <utility>

namespace {
// Shared with the handler, so lock-free atomics only.
// Holds in force, and a second signal waiting for them to end (0 if none).
std::atomic<int> holds{0};
std::atomic<int> deferredSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");
// The stop descriptor of the SignalStop in place.
std::atomic<int> stopDescriptor{-1};

// In the handler: async-signal-safe calls only.
void onSecondSignal(int number) {
  // The hold's end sees the deferred signal if this handler does not see
  // the hold gone (both sequentially consistent).
  deferredSignal.store(number);
  if (holds.load() == 0) endBySignal(number);
}

// No second signal is waiting before the handler is in place.
SignalPlan planFor(std::function<void(int)> told) {
  deferredSignal.store(0);
  SignalPlan plan;
  plan.stops = endingSignals();
  plan.second = onSecondSignal;
  plan.told = std::move(told);
  return plan;
}
}  // namespace

SignalStop::Pipe::Pipe() {
  if (!pipeAboveStandard(ends, O_CLOEXEC | O_NONBLOCK)) ends[0] = ends[1] = -1;
}

SignalStop::Pipe::~Pipe() {
  if (ends[0] < 0) return;
  ::close(ends[0]);
  ::close(ends[1]);
}

SignalStop::SignalStop() : SignalStop(std::function<void(int)>{}) {}

SignalStop::SignalStop(std::function<void(int)> stop)
    : stop_(std::move(stop)), watch_(planFor([this](int signal) { stopped(signal); })) {
  stopDescriptor.store(stopped_.ends[0]);
}

SignalStop::~SignalStop() { stopDescriptor.store(-1); }

void SignalStop::stopped(int signal) {
  if (stopped_.ends[1] >= 0) {
    char byte = 1;
    [[maybe_unused]] auto written = ::write(stopped_.ends[1], &byte, 1);
  }
  if (auto* console = console_.load()) console->requestClose();
  if (stop_) stop_(signal);
}

void SignalStop::closeOnStop(Console& console) {
  console_.store(&console);
  // A signal whose watcher found no console yet is answered here.
  if (received() != 0) console.requestClose();
}

int signalStopDescriptor() { return stopDescriptor.load(); }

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
