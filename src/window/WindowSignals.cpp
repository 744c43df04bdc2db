#include "window/WindowSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {
// Shared with the handler, so lock-free atomics only.
std::atomic<int> signalPipe{-1};
std::atomic<unsigned> signalsSeen{0};  // one bit per signal number
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free,
              "the signal handler needs lock-free atomics");

extern "C" void onWindowSignal(int number) {
  int saved = errno;
  unsigned bit = 1U << static_cast<unsigned>(number);
  if ((signalsSeen.fetch_or(bit) & bit) != 0) {
    // The second of its kind: the default action, once this handler returns.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
    ::raise(number);
  } else {
    auto byte = static_cast<unsigned char>(number);
    int fd = signalPipe.load();
    if (fd >= 0) [[maybe_unused]]
      auto written = ::write(fd, &byte, 1);
  }
  errno = saved;
}
}  // namespace

WindowSignals::WindowSignals(std::function<void()> close) : close_(std::move(close)) {
  signalsSeen.store(0);
  if (::pipe2(pipe_, O_CLOEXEC) != 0) return;
  // The handler must never block, even if the watcher were slow to read.
  ::fcntl(pipe_[1], F_SETFL, O_NONBLOCK);
  signalPipe.store(pipe_[1]);
  watcher_ = std::thread([this] { watch(); });
  for (auto& taken : taken_) {
    struct sigaction current {};
    if (::sigaction(taken.number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = onWindowSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    taken.installed = ::sigaction(taken.number, &action, &taken.previous) == 0;
  }
}

WindowSignals::~WindowSignals() {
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

int WindowSignals::exitStatus(int otherwise) const {
  int signal = received_.load();
  return signal != 0 ? 128 + signal : otherwise;
}

void WindowSignals::watch() {
  for (;;) {
    unsigned char byte = 0;
    ssize_t count = ::read(pipe_[0], &byte, 1);
    if (count < 0 && errno == EINTR) continue;
    if (count != 1 || byte == 0) return;
    int none = 0;
    received_.compare_exchange_strong(none, byte);
    close_();
  }
}
