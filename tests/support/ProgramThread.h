#pragma once
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "pc/VirtualPc.h"
#include "study/Lifecycle.h"

// The program on a thread of its own, as a window runs it. Every wait on it
// is bounded: a program that does not end when asked makes the test fail with
// what was last on its screen, never blocks the test in a join.
class ProgramThread {
 public:
  // How long a program may take to end once it was asked to close.
  static constexpr std::chrono::seconds closeBound{10};

  ProgramThread(VirtualPc& pc, const Program& program);
  // Asks a program still running to close; one that will not end within
  // closeBound is reported and stops the test binary (see lost()).
  ~ProgramThread();
  ProgramThread(const ProgramThread&) = delete;
  ProgramThread& operator=(const ProgramThread&) = delete;

  // Waits up to `limit` for the program to end: its exit status, or nothing
  // when it is still running.
  std::optional<int> waitForEnd(std::chrono::milliseconds limit);
  // Asks the program to close and waits for its status; a program that will
  // not end is lost().
  int closeAndWait(const std::string& why);

 private:
  // The thread cannot be joined and may not be left running over the next
  // test's state, so the binary ends here with a failing status.
  [[noreturn]] void lost(const std::string& why);

  VirtualPc& pc_;
  std::future<int> status_;
  std::thread thread_;
  std::optional<int> ended_;
};

// What a picture shows, in a few lines for a failure message.
std::string describePicture(const DisplayPicture& picture);
