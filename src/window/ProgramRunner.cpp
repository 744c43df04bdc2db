#include "window/ProgramRunner.h"

#include "study/Driver.h"
#include "study/Lifecycle.h"

ProgramRunner::~ProgramRunner() {
  if (thread_.joinable()) {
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
  return status_;
}

std::optional<DisplayPicture> ProgramRunner::heldPicture() {
  std::lock_guard lock(mutex_);
  return held_;
}

void ProgramRunner::programEnding(EndReason reason) {
  if (reason != EndReason::runTimeError && reason != EndReason::startUpCheck) return;
  std::lock_guard lock(mutex_);
  held_ = pc_.display.picture;
}
