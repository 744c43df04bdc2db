/*
 * Turns signals into bytes in a non-blocking pipe, so that the real work happens in the polling
 * loop and not in a handler. The handlers find the pipe through a file-level atomic, which means
 * one TermSignals at a time. Fatal signals bypass the pipe, since the loop may never run again.
 */
#include "term/TermSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "signals/SignalWatch.h"
#include "term/Terminal.h"

namespace {
std::atomic<int> signalPipe{-1};
// Which of SIGINT, SIGTERM, SIGHUP has come once already.
std::atomic<unsigned> stopsSeen{0};
// A handler may interrupt any instruction, so an atomic built on a lock could deadlock here.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free);

constexpr int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int loopSignals[] = {SIGWINCH, SIGCONT};
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

unsigned bitOf(int number) { return number == SIGINT ? 1U : number == SIGTERM ? 2U : 4U; }

// With the pipe full the write fails at once and the byte is dropped, which keeps a handler from
// blocking.
void tell(int number) {
  auto byte = static_cast<unsigned char>(number);
  int fd = signalPipe.load();
  if (fd >= 0) [[maybe_unused]]
    auto written = ::write(fd, &byte, 1);
}

extern "C" void onStop(int number) {
  int saved = errno;
  // fetch_or returns the bits from before: a first SIGINT sees 0 and is told to the loop, a second
  // sees 1 and takes the default action. A SIGTERM after one SIGINT tests bit 2 and still counts
  // as a first.
  if ((stopsSeen.fetch_or(bitOf(number)) & bitOf(number)) != 0) {
    restoreTerminalFromSignal();
    ::signal(number, SIG_DFL);
    ::raise(number);
  }
  tell(number);
  errno = saved;
}

extern "C" void onLoopSignal(int number) {
  int saved = errno;
  tell(number);
  errno = saved;
}

extern "C" void onFatal(int number) {
  restoreTerminalFromSignal();
  ::signal(number, SIG_DFL);
  ::raise(number);
}

// The signals this program took, to be given back as they were.
std::atomic<unsigned> installed{0};
unsigned slotOf(int number) { return 1U << static_cast<unsigned>(number); }

void install(int number, void (*handler)(int)) {
  if (takeSignal(number, handler, nullptr)) installed.fetch_or(slotOf(number));
}

void giveBack(int number) {
  if ((installed.fetch_and(~slotOf(number)) & slotOf(number)) != 0) ::signal(number, SIG_DFL);
}
}  // namespace

TermSignals::TermSignals() {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return;
  }
  // Set before the handlers go in, so the first signal already has a pipe.
  signalPipe.store(pipe_[1]);
  for (int number : stopSignals) install(number, onStop);
  for (int number : loopSignals) install(number, onLoopSignal);
  for (int number : fatalSignals) install(number, onFatal);
  // A terminal that has gone makes writes fail, not the process die.
  ::signal(SIGPIPE, SIG_IGN);
}

TermSignals::~TermSignals() {
  for (int number : stopSignals) giveBack(number);
  for (int number : loopSignals) giveBack(number);
  for (int number : fatalSignals) giveBack(number);
  signalPipe.store(-1);
  if (pipe_[0] >= 0) {
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }
}
