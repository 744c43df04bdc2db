/*
 * Runs a program on its own thread and hands its exit status or exception to the waiting thread
 * through a promise and future. The result is set first, then finished_, then `ended` is called,
 * so whoever sees finished() true can collect the status without waiting for the program.
 * waitForEnd collects it once and keeps it in ended_ for later calls.
 */
#include "frontend/ProgramRunner.h"

#include <cstdio>
#include <cstdlib>

ProgramRunner::ProgramRunner(VirtualPc& pc, std::function<int()> program, std::function<void()> ended,
                             Lost lost)
    : pc_(pc), lost_(std::move(lost)) {
  std::promise<int> promise;
  status_ = promise.get_future();
  thread_ = std::thread(
      [this, program = std::move(program), ended = std::move(ended), promise = std::move(promise)]() mutable {
        try {
          promise.set_value(program());
        } catch (...) {
          promise.set_exception(std::current_exception());
        }
        finished_.store(true, std::memory_order_release);
        if (ended) ended();
      });
}

ProgramRunner::ProgramRunner(Console& console, std::function<void()> ended, Lost lost)
    : ProgramRunner(
          console.pc(), [&console] { return console.run(); }, std::move(ended), std::move(lost)) {}

ProgramRunner::~ProgramRunner() {
  // When waitForEnd has rethrown the program's exception, ended_ is still empty but the thread is
  // joined; joinable() then keeps the used-up future from being waited on again.
  if (!ended_ && thread_.joinable()) {
    try {
      (void)closeAndWait("the program was still running when it was let go");
    } catch (...) {
      // An exception of the program's is its caller's to see, not the destructor's.
    }
  }
}

std::optional<int> ProgramRunner::waitForEnd(std::chrono::milliseconds limit) {
  if (ended_) return ended_;
  if (status_.wait_for(limit) != std::future_status::ready) return std::nullopt;
  // The status can be ready before `ended` has returned, so this join waits for that callback too.
  thread_.join();
  ended_ = status_.get();
  return ended_;
}

int ProgramRunner::closeAndWait(const std::string& why) {
  if (ended_) return *ended_;
  pc_.requestClose();
  if (auto status = waitForEnd(closeBound)) return *status;
  lose(why);
}

void ProgramRunner::lose(const std::string& why) {
  if (lost_)
    lost_(why);
  else
    std::fprintf(stderr, "%s; the program was asked to close %lld s ago and is still running\n", why.c_str(),
                 static_cast<long long>(closeBound.count()));
  // _Exit need not flush open streams, so buffered output is written out here first.
  std::fflush(nullptr);
  // The thread cannot be joined, and may not run on over what follows.
  std::_Exit(EXIT_FAILURE);
}
