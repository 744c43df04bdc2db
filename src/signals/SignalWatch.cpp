#include "signals/SignalWatch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace {
static_assert(NSIG <= 65, "one bit per signal number in 64 bits");

// Shared with the handler, so lock-free atomics only.
// The write end of the pipe; -1 when no SignalWatch is in place.
std::atomic<int> signalPipe{-1};
// One bit per signal number: what the plan made of it, and the stops
// already received once.
std::atomic<uint64_t> stopBits{0};
std::atomic<uint64_t> noticeBits{0};
std::atomic<uint64_t> faultBits{0};
std::atomic<uint64_t> seenBits{0};
std::atomic<int> firstReceived{0};
std::atomic<void (*)(int)> onSecond{nullptr};
std::atomic<void (*)(int)> onFault{nullptr};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free &&
                  std::atomic<void (*)(int)>::is_always_lock_free,
              "the signal handler needs lock-free atomics");
// What each signal's disposition was before it was taken: written before
// its handler goes in, read by the handler when it passes a fault on.
struct sigaction found[NSIG];

uint64_t bitOf(int number) { return uint64_t{1} << static_cast<unsigned>(number - 1); }

bool isDefault(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

bool isIgnored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

void tell(int number) {
  auto byte = static_cast<unsigned char>(number);
  int fd = signalPipe.load();
  if (fd >= 0) [[maybe_unused]]
    auto written = ::write(fd, &byte, 1);
}

// The system's answer to a write of this process: to a pipe with no
// reader, or past the file size limit. The write itself fails and says so.
bool fromOwnWrite(int number, const siginfo_t* info) {
  return (number == SIGPIPE || number == SIGXFSZ) && info != nullptr && info->si_code == SI_USER &&
         info->si_pid == ::getpid();
}

// A trap instruction or a forbidden system call of the running code.
bool raisedByCode(int number, const siginfo_t* info) {
  return (number == SIGTRAP || number == SIGSYS) && info != nullptr && info->si_code > 0;
}

// A fault of an instruction comes again when the handler returns, now to
// the disposition found, which so sees it as it really was (a sanitizer's
// report); any other is raised again for it.
void passOn(int number, const siginfo_t* info) {
  if (auto fault = onFault.load()) fault(number);
  ::sigaction(number, &found[number], nullptr);
  bool instructionFault = number == SIGSEGV || number == SIGBUS || number == SIGFPE || number == SIGILL;
  if (instructionFault && info != nullptr && info->si_code > 0) return;
  ::raise(number);
}

extern "C" void onWatchedSignal(int number, siginfo_t* info, void* /*context*/) {
  int saved = errno;
  uint64_t bit = bitOf(number);
  if ((faultBits.load() & bit) != 0 || raisedByCode(number, info)) {
    passOn(number, info);
  } else if (fromOwnWrite(number, info)) {
    // Nothing to do: the write returns EPIPE or EFBIG.
  } else if ((noticeBits.load() & bit) != 0) {
    tell(number);
  } else if ((seenBits.fetch_or(bit) & bit) != 0) {
    if (auto second = onSecond.load()) second(number);
  } else {
    int none = 0;
    firstReceived.compare_exchange_strong(none, number);
    tell(number);
  }
  errno = saved;
}
}  // namespace

bool pipeAboveStandard(int ends[2], int flags) {
  if (::pipe2(ends, flags) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    if (ends[i] > STDERR_FILENO) continue;
    int moved = ::fcntl(ends[i], (flags & O_CLOEXEC) != 0 ? F_DUPFD_CLOEXEC : F_DUPFD, STDERR_FILENO + 1);
    int error = errno;
    ::close(ends[i]);
    ends[i] = moved;
    if (moved < 0) {
      ::close(ends[1 - i]);
      ends[0] = ends[1] = -1;
      errno = error;
      return false;
    }
  }
  return true;
}

const std::vector<int>& endingSignals() {
  static const std::vector<int> numbers = [] {
    std::vector<int> list{SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                          SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,  SIGTRAP};
#ifdef SIGPWR
    list.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
    list.push_back(SIGSTKFLT);
#endif
    // The C library keeps the real-time signals below SIGRTMIN for itself.
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) list.push_back(number);
    return list;
  }();
  return numbers;
}

const std::vector<int>& faultSignals() {
  static const std::vector<int> numbers{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
  return numbers;
}

void endBySignal(int number) {
  struct sigaction action {};
  // Without the default action back in place, raise would call the installed handler again.
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(number, &action, nullptr);
  ::raise(number);
}

namespace {
SignalPlan threeStops(std::function<void(int)> first, void (*second)(int)) {
  SignalPlan plan;
  plan.second = second;
  plan.told = std::move(first);
  return plan;
}
}  // namespace

SignalWatch::SignalWatch(std::function<void(int)> first, void (*second)(int))
    : SignalWatch(threeStops(std::move(first), second)) {}

SignalWatch::SignalWatch(SignalPlan plan) : plan_(std::move(plan)) {
  seenBits.store(0);
  firstReceived.store(0);
  onSecond.store(plan_.second);
  onFault.store(plan_.fault);
  if (!pipeAboveStandard(pipe_, O_CLOEXEC)) {
    pipe_[0] = pipe_[1] = -1;
    return;
  }
  // The handler must never block, even if the reader were slow; a front
  // end that polls reads what waits and no more.
  ::fcntl(pipe_[1], F_SETFL, O_NONBLOCK);
  if (!plan_.told) ::fcntl(pipe_[0], F_SETFL, O_NONBLOCK);
  signalPipe.store(pipe_[1]);
  if (plan_.told) watcher_ = std::thread([this] { watch(); });
  for (int number : plan_.faults) take(number, true);
  for (int number : plan_.stops) take(number, false);
  for (int number : plan_.notices) take(number, false);
}

void SignalWatch::take(int number, bool fault) {
  struct sigaction current {};
  if (number <= 0 || number >= NSIG || ::sigaction(number, nullptr, &current) != 0) return;
  if (fault ? isIgnored(current) : !isDefault(current)) return;
  found[number] = current;
  uint64_t bit = bitOf(number);
  bool notice = false;
  for (int listed : plan_.notices) notice = notice || listed == number;
  (fault ? faultBits : notice ? noticeBits : stopBits).fetch_or(bit);
  struct sigaction action {};
  action.sa_sigaction = onWatchedSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  if (::sigaction(number, &action, nullptr) == 0) taken_.push_back({number, current});
}

SignalWatch::~SignalWatch() {
  for (const auto& taken : taken_) ::sigaction(taken.number, &taken.previous, nullptr);
  stopBits.store(0);
  noticeBits.store(0);
  faultBits.store(0);
  signalPipe.store(-1);
  if (watcher_.joinable()) {
    unsigned char stop = 0;
    while (::write(pipe_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    watcher_.join();
  }
  if (pipe_[0] >= 0) {
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }
}

int SignalWatch::received() const { return firstReceived.load(); }

int SignalWatch::exitStatus(int otherwise) const {
  int signal = received();
  return signal != 0 ? 128 + signal : otherwise;
}

bool SignalWatch::isStop(int number) const {
  return number > 0 && number < NSIG && (stopBits.load() & bitOf(number)) != 0;
}

std::optional<int> SignalWatch::next() {
  if (pipe_[0] < 0) return std::nullopt;
  for (;;) {
    unsigned char byte = 0;
    ssize_t count = ::read(pipe_[0], &byte, 1);
    if (count < 0 && errno == EINTR) continue;
    if (count != 1 || byte == 0) return std::nullopt;
    return byte;
  }
}

void SignalWatch::stopProcess() {
  // Only where SIGTSTP was taken: one ignored from the start stops nothing.
  if ((noticeBits.load() & bitOf(SIGTSTP)) == 0) return;
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &standard, &ours);
  // To this thread, so the stop comes before the handler is back.
  ::raise(SIGTSTP);
  ::sigaction(SIGTSTP, &ours, nullptr);
}

void SignalWatch::watch() {
  for (;;) {
    unsigned char byte = 0;
    ssize_t count = ::read(pipe_[0], &byte, 1);
    if (count < 0 && errno == EINTR) continue;
    if (count != 1 || byte == 0) return;
    plan_.told(byte);
  }
}
