/*
 * Carries a stop signal from the handler through a pipe to a watcher thread, which asks the PC to
 * close. The pipe and watcher exist before any handler is installed, and the destructor puts the
 * old handlers back before it stops the watcher. The handler finds the pipe through one variable
 * for the whole process, so it serves one SignalStop at a time.
 */
#include "frontend/SignalStop.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {
// The write end of the pipe, for the handler; -1 when none is installed.
std::atomic<int> signalPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free atomic");

extern "C" void onStopSignal(int number) {
  // The signal may land between a failed call and its check of errno, which write could change.
  int saved = errno;
  auto byte = static_cast<unsigned char>(number);
  int fd = signalPipe.load();
  if (fd >= 0) [[maybe_unused]]
    auto written = ::write(fd, &byte, 1);
  errno = saved;
}
}  // namespace

SignalStop::SignalStop(VirtualPc& pc) : pc_(pc) {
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
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    taken.installed = ::sigaction(taken.number, &action, &taken.previous) == 0;
  }
}

SignalStop::~SignalStop() {
  for (auto& taken : taken_)
    if (taken.installed) ::sigaction(taken.number, &taken.previous, nullptr);
  // No watcher means the pipe could not be made, so nothing is left to undo.
  if (!watcher_.joinable()) return;
  signalPipe.store(-1);
  // No signal has number 0, so this byte can only mean stop.
  unsigned char stop = 0;
  while (::write(pipe_[1], &stop, 1) < 0 && errno == EINTR) {
  }
  watcher_.join();
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

void SignalStop::watch() {
  for (;;) {
    unsigned char byte = 0;
    ssize_t count = ::read(pipe_[0], &byte, 1);
    if (count < 0 && errno == EINTR) continue;
    if (count != 1 || byte == 0) return;
    int none = 0;
    // Succeeds only while received_ is 0, which keeps the first signal on record.
    received_.compare_exchange_strong(none, byte);
    pc_.requestClose();
  }
}
