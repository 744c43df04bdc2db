#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "signals/SignalWatch.h"

// The native front ends' signals, each case in a process of its own (a
// death test): what is taken and what is left, what a fault passes on to,
// which SIGPIPE is a stop, and the first and second of every ending signal.
namespace {
void say(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// The terminal's plan: every ending signal, its loop's notices, the faults.
void sayFault(int number) {
  char line[] = "hook 00\n";
  line[5] = static_cast<char>('0' + number / 10);
  line[6] = static_cast<char>('0' + number % 10);
  [[maybe_unused]] auto written = ::write(STDERR_FILENO, line, sizeof line - 1);
}

SignalPlan everything() {
  SignalPlan plan;
  plan.stops = endingSignals();
  plan.notices = {SIGWINCH, SIGCONT, SIGTSTP};
  plan.faults = faultSignals();
  plan.fault = sayFault;
  return plan;
}

// The next signal told, waiting up to 30 s for it.
int nextTold(SignalWatch& watch) {
  struct pollfd ready {
    watch.descriptor(), POLLIN, 0
  };
  if (::poll(&ready, 1, 30'000) <= 0) return 0;
  return watch.next().value_or(0);
}

extern "C" void foundHandler(int /*number*/) {}

// A disposition found before the watch: says how its signal came, and
// ends the process with status 7.
extern "C" void foundFault(int number, siginfo_t* info, void* /*context*/) {
  const char* line = info->si_code > 0 ? "found fault\n" : "found sent\n";
  [[maybe_unused]] auto written = ::write(STDERR_FILENO, line, std::strlen(line));
  (void)number;
  ::_exit(7);
}

void setHandler(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(number, &action, nullptr);
}

void setFoundFault(int number) {
  struct sigaction action {};
  action.sa_sigaction = foundFault;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(number, &action, nullptr);
}

// The handler and the flags a program chooses (the C library adds its own
// restorer to every action it sets).
bool sameAction(const struct sigaction& a, const struct sigaction& b) {
  constexpr int chosen = SA_SIGINFO | SA_RESTART | SA_NODEFER | SA_RESETHAND | SA_ONSTACK;
  if ((a.sa_flags & chosen) != (b.sa_flags & chosen)) return false;
  return (a.sa_flags & SA_SIGINFO) != 0 ? a.sa_sigaction == b.sa_sigaction : a.sa_handler == b.sa_handler;
}

struct sigaction now(int number) {
  struct sigaction current {};
  ::sigaction(number, nullptr, &current);
  return current;
}
}  // namespace

// A stop or notice is taken only where the default stands, a fault unless
// ignored; every disposition is as it was once the watch is let go.
TEST(SignalWatchThreads, TakesTheDefaultsAndGivesEveryHandlerBackAsFound) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setHandler(SIGUSR1, foundHandler);
        setHandler(SIGINT, SIG_IGN);
        setHandler(SIGTERM, SIG_DFL);
        setFoundFault(SIGSEGV);
        std::vector<struct sigaction> before(NSIG);
        for (int number = 1; number < NSIG; ++number) before[number] = now(number);
        {
          SignalWatch watch(everything());
          for (int number : {SIGTERM, SIGSEGV, SIGWINCH, SIGTSTP, SIGRTMAX, SIGUSR1, SIGINT})
            say(std::string(strsignal(number)) +
                (sameAction(now(number), before[number]) ? ": left as found" : ": taken"));
        }
        int changed = 0;
        for (int number = 1; number < NSIG; ++number)
          changed += sameAction(now(number), before[number]) ? 0 : 1;
        say(std::to_string(changed) + " changed once the watch is gone");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "^Terminated: taken\nSegmentation fault: taken\nWindow changed: taken\nStopped: taken\nReal-time "
      "signal "
      "30: taken\nUser defined signal 1: left as found\nInterrupt: left as found\n0 changed once the watch "
      "is "
      "gone\n$");
}

// A fault runs the hook in the handler, then the disposition found takes it:
// a fault of an instruction comes again to it as it really was, a fault
// sent by a process is sent again.
TEST(SignalWatchThreads, AFaultRunsTheHookThenWhatWasFound) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  enum class How { raise, badAddress, abort };
  struct Case {
    const char* name;
    int signal;
    How how;
    bool foundHandled;
    const char* stderrText;
  };
  static const Case cases[] = {
      {"SIGSEGV sent, default found", SIGSEGV, How::raise, false, "^hook 11\n$"},
      {"SIGSEGV sent, a handler found", SIGSEGV, How::raise, true, "^hook 11\nfound sent\n$"},
      {"a bad address, a handler found", SIGSEGV, How::badAddress, true, "^hook 11\nfound fault\n$"},
      {"a bad address, default found", SIGSEGV, How::badAddress, false, "^hook 11\n$"},
      {"SIGBUS sent", SIGBUS, How::raise, false, "^hook 07\n$"},
      {"SIGFPE sent", SIGFPE, How::raise, false, "^hook 08\n$"},
      {"SIGILL sent", SIGILL, How::raise, false, "^hook 04\n$"},
      {"abort()", SIGABRT, How::abort, false, "^hook 06\n$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = [&c] {
      if (c.foundHandled)
        setFoundFault(c.signal);
      else
        setHandler(c.signal, SIG_DFL);
      SignalWatch watch(everything());
      if (c.how == How::raise) std::raise(c.signal);
      if (c.how == How::abort) std::abort();
      if (c.how == How::badAddress) {
        void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
      }
      say("the fault left the process running");
      std::exit(0);
    };
    if (c.foundHandled)
      EXPECT_EXIT(run(), ::testing::ExitedWithCode(7), c.stderrText);
    else
      EXPECT_EXIT(run(), ::testing::KilledBySignal(c.signal), c.stderrText);
  }
}

namespace {
void ownWritesThenAnotherProcess() {
  SignalWatch watch(everything());
  int ends[2];
  if (::pipe(ends) != 0) std::exit(3);
  ::close(ends[0]);
  bool refused = ::write(ends[1], "x", 1) < 0;
  int code = errno;
  say(std::string("a pipe with no reader: ") + (refused ? std::strerror(code) : "written") + ", received " +
      std::to_string(watch.received()));
  // Room enough for what the test says (its standard error is a file).
  constexpr off_t limitBytes = off_t{1} << 20;
  struct rlimit limit {
    limitBytes, RLIM_INFINITY
  };
  ::setrlimit(RLIMIT_FSIZE, &limit);
  FILE* file = std::tmpfile();
  refused = file != nullptr && ::pwrite(fileno(file), "!", 1, limitBytes) < 0;
  code = errno;
  say(std::string("past the size limit: ") + (refused ? std::strerror(code) : "written") + ", received " +
      std::to_string(watch.received()));
  pid_t child = ::fork();
  if (child == 0) {
    ::kill(::getppid(), SIGPIPE);
    ::_exit(0);
  }
  ::waitpid(child, nullptr, 0);
  int told = nextTold(watch);
  say("sent by another process: told " + std::to_string(told) + ", received " +
      std::to_string(watch.received()));
  std::exit(0);
}
}  // namespace

// SIGPIPE and SIGXFSZ for the process's own write are not stops: the write
// fails and says why. Sent by another process, SIGPIPE is one.
TEST(SignalWatchThreads, OwnWritesBringNoStopAnotherProcessesSignalDoes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ownWritesThenAnotherProcess(), ::testing::ExitedWithCode(0),
              "^a pipe with no reader: Broken pipe, received 0\n"
              "past the size limit: File too large, received 0\n"
              "sent by another process: told 13, received 13\n$");
}

// Every ending signal at its default is taken and told once (the first
// received is kept); a second of a kind ends the process by that signal's
// default action. (A death test starts with SIGPROF ignored.)
TEST(SignalWatchThreads, EveryEndingSignalIsToldThenASecondEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        for (int number : endingSignals()) setHandler(number, SIG_DFL);
        SignalWatch watch(everything());
        std::string wrong;
        for (int number : endingSignals()) {
          std::raise(number);
          int told = nextTold(watch);
          if (told != number || !watch.isStop(number)) {
            wrong += ' ';
            wrong += std::to_string(number);
            wrong += " told as ";
            wrong += std::to_string(told);
          }
        }
        say(std::to_string(endingSignals().size()) + " told," + (wrong.empty() ? " each as itself" : wrong) +
            "; received " + std::to_string(watch.received()));
        std::raise(SIGRTMAX);
        say("a second SIGRTMAX left the process running");
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGRTMAX), "^48 told, each as itself; received 2\n$");
}
