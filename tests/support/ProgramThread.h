#pragma once
#include <chrono>
#include <optional>
#include <string>

#include "frontend/ProgramRunner.h"
#include "pc/VirtualPc.h"
#include "study/Lifecycle.h"

// The program on a thread of its own, as a window runs it (the window's own
// bounded runner). A program that does not end when asked makes the test
// fail with what was last on its screen, never blocks the test in a join.
class ProgramThread {
 public:
  ProgramThread(VirtualPc& pc, const Program& program);
  ProgramThread(const ProgramThread&) = delete;
  ProgramThread& operator=(const ProgramThread&) = delete;

  // Waits up to `limit` for the program to end: its exit status, or nothing
  // when it is still running.
  std::optional<int> waitForEnd(std::chrono::milliseconds limit) { return runner_.waitForEnd(limit); }
  // Asks the program to close and waits for its status; a program that will
  // not end stops the test binary, naming the test and showing its screen.
  int closeAndWait(const std::string& why) { return runner_.closeAndWait(why); }

 private:
  ProgramRunner runner_;
};

// What a picture shows, in a few lines for a failure message.
std::string describePicture(const DisplayPicture& picture);
