#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>

#include "headless/SignalStop.h"

// The headless runner's stop signals in a process of their own: the first
// of a kind asks the run to stop, the second ends the process by the signal
// itself (a parent sees the signal's death, not an exit status), at once or,
// while snapshot files are being put in place, as soon as the last hold ends.
namespace {
void say(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// The first signal, and the stop it asks for on the watcher's thread; a
// process whose stop never comes exits 3 instead of dying by the signal.
void firstSignalStops(SignalStop& stop, std::future<int>& stopped, int number) {
  std::raise(number);
  if (stopped.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    say("the first signal asked for no stop");
    std::_Exit(3);
  }
  say("first: stop for " + std::to_string(stopped.get()) + ", received " + std::to_string(stop.received()));
}

// How many holds are in force when the second signal comes.
void secondSignal(int number, int holds) {
  std::promise<int> asked;
  std::future<int> stopped = asked.get_future();
  SignalStop stop([&asked](int signal) { asked.set_value(signal); });
  firstSignalStops(stop, stopped, number);
  if (holds == 0) {
    std::raise(number);
    say("the second signal left the process running");
    return;
  }
  SignalHold outer;
  if (holds == 2) {
    SignalHold inner;
    std::raise(number);
    say("second: deferred in the inner hold");
  }
  if (holds == 1) std::raise(number);
  say("second: deferred in the outer hold");
}

struct Case {
  int signal;
  int holds;
  const char* stderrText;
};
}  // namespace

TEST(SignalStopThreads, ASecondSignalEndsTheProcessByThatSignal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static const Case cases[] = {
      {SIGINT, 0, "^first: stop for 2, received 2\n$"},
      {SIGTERM, 0, "^first: stop for 15, received 15\n$"},
      {SIGHUP, 0, "^first: stop for 1, received 1\n$"},
      {SIGINT, 1, "^first: stop for 2, received 2\nsecond: deferred in the outer hold\n$"},
      {SIGTERM, 1, "^first: stop for 15, received 15\nsecond: deferred in the outer hold\n$"},
      {SIGINT, 2,
       "^first: stop for 2, received 2\nsecond: deferred in the inner hold\nsecond: deferred in the outer "
       "hold\n$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("signal " + std::to_string(c.signal) + ", " + std::to_string(c.holds) + " holds");
    EXPECT_EXIT(secondSignal(c.signal, c.holds), ::testing::KilledBySignal(c.signal), c.stderrText);
  }
}

// One signal only: the run is asked to stop and goes on, its status the
// signal's; the handlers are given back as they were.
TEST(SignalStopThreads, OneSignalAsksForTheStopAndTheHandlersGoBack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::promise<int> asked;
        std::future<int> stopped = asked.get_future();
        {
          SignalStop stop([&asked](int signal) { asked.set_value(signal); });
          firstSignalStops(stop, stopped, SIGTERM);
          say("status " + std::to_string(stop.exitStatus(0)));
        }
        struct sigaction now {};
        sigaction(SIGTERM, nullptr, &now);
        say(now.sa_handler == SIG_DFL ? "default again" : "still taken");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^first: stop for 15, received 15\nstatus 143\ndefault again\n$");
}
