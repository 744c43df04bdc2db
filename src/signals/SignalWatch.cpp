/*
 * Carries signals from an async handler to ordinary code through a pipe and a watcher thread. The
 * handler can reach only the file-level atomics, which the constructor fills before it installs
 * the handler and the destructor withdraws after giving the old handlers back.
 */
#include "signals/SignalWatch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {
// Shared with the handler, so lock-free atomics only.
// The write end of the pipe; -1 when no SignalWatch is in place.
std::atomic<int> signalPipe{-1};
// One bit per signal number already received once.
std::atomic<unsigned> signalsSeen{0};
// What the second signal of a kind does.
std::atomic<void (*)(int)> onSecond{nullptr};
// An atomic built on a lock could deadlock when the signal interrupts the thread holding it.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free &&
                  std::atomic<void (*)(int)>::is_always_lock_free,
              "the signal handler needs lock-free atomics");

extern "C" void onWatchedSignal(int number) {
  // The write may change errno under interrupted code that is about to read it.
  int saved = errno;
  unsigned bit = 1U << static_cast<unsigned>(number);
  // fetch_or returns the old bits, so test and mark are one step: for signal 2 the first arrival
  // sees bit 4 clear, the next sees it set.
  if ((signalsSeen.fetch_or(bit) & bit) != 0) {
    if (auto second = onSecond.load()) second(number);
  } else {
    auto byte = static_cast<unsigned char>(number);
    int fd = signalPipe.load();
    if (fd >= 0) [[maybe_unused]]
      auto written = ::write(fd, &byte, 1);
  }
  errno = saved;
}
}  // namespace

bool takeSignal(int number, void (*handler)(int), struct sigaction* previous) {
  struct sigaction current {};
  // Looks before installing, so an ignored signal is not caught even briefly.
  if (::sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return false;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return ::sigaction(number, &action, previous) == 0;
}

void endBySignal(int number) {
  struct sigaction action {};
  // Without the default action back in place, raise would call the installed handler again.
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(number, &action, nullptr);
  ::raise(number);
}

SignalWatch::SignalWatch(std::function<void(int)> first, void (*second)(int)) : first_(std::move(first)) {
  signalsSeen.store(0);
  onSecond.store(second);
  // Without a pipe no handler is installed and no thread starts, so signals keep their earlier
  // effect.
  if (::pipe2(pipe_, O_CLOEXEC) != 0) return;
  // The handler must never block, even if the watcher were slow to read.
  ::fcntl(pipe_[1], F_SETFL, O_NONBLOCK);
  // Pipe and reader are ready before the first handler can run.
  signalPipe.store(pipe_[1]);
  watcher_ = std::thread([this] { watch(); });
  for (auto& taken : taken_) taken.installed = takeSignal(taken.number, onWatchedSignal, &taken.previous);
}

SignalWatch::~SignalWatch() {
  for (auto& taken : taken_)
    if (taken.installed) ::sigaction(taken.number, &taken.previous, nullptr);
  if (!watcher_.joinable()) return;
  signalPipe.store(-1);
  // Signal numbers start at 1, which leaves 0 free to mean stop.
  unsigned char stop = 0;
  while (::write(pipe_[1], &stop, 1) < 0 && errno == EINTR) {
  }
  // The watcher must be out of its read before the descriptors are closed.
  watcher_.join();
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

int SignalWatch::exitStatus(int otherwise) const {
  int signal = received();
  return signal != 0 ? 128 + signal : otherwise;
}

void SignalWatch::watch() {
  for (;;) {
    unsigned char byte = 0;
    ssize_t count = ::read(pipe_[0], &byte, 1);
    if (count < 0 && errno == EINTR) continue;
    if (count != 1 || byte == 0) return;
    int none = 0;
    // Only the first signal is recorded: after 2, a 15 still reaches `first` but received stays 2.
    received_.compare_exchange_strong(none, byte);
    if (first_) first_(byte);
  }
}
