/*
 * Hands the program thread's results to the window's thread. status_ is written before finished_
 * is released, so whoever sees the flag set also sees the status; held_ is written and read under
 * the mutex.
 */
#include "window/ProgramRunner.h"

#include <cstdio>

#include "study/Driver.h"
#include "study/Lifecycle.h"

ProgramRunner::~ProgramRunner() {
  if (thread_.joinable()) {
    // Closing is asked for first, since join alone would wait for as long as the program runs.
    pc_.requestClose();
    thread_.join();
  }
}

void ProgramRunner::start(std::function<void()> ended) {
  thread_ = std::thread([this, ended = std::move(ended)] {
    status_ = startUp(pc_, dicestudyProgram());
    finished_.store(true, std::memory_order_release);
    if (ended) ended();
  });
}

int ProgramRunner::join() {
  if (thread_.joinable()) thread_.join();
  // A failed counts write only turns 0 into 1; a non-zero program status is returned as it is.
  return countsFailed_ && status_ == 0 ? 1 : status_;
}

std::optional<DisplayPicture> ProgramRunner::heldPicture() {
  std::lock_guard lock(mutex_);
  return held_;
}

void ProgramRunner::countsWritten(bool written, const std::string& error) {
  if (written) return;
  // The window stays the user's: the study goes on, its counts no longer.
  countsFailed_ = true;
  std::fprintf(stderr, "dicestudy: %s\n", error.c_str());
}

void ProgramRunner::throwsEnded() {
  if (counts_ == nullptr) return;
  std::string error;
  countsWritten(counts_->throwsEnded(error), error);
}

void ProgramRunner::programEnding(EndReason reason) {
  if (counts_ != nullptr) {
    std::string error;
    countsWritten(counts_->programEnding(error), error);
  }
  if (reason != EndReason::runTimeError && reason != EndReason::startUpCheck) return;
  std::lock_guard lock(mutex_);
  held_ = pc_.display.picture;
}
