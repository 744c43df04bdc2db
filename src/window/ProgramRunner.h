#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "frontend/CountsFile.h"
#include "pc/VirtualPc.h"

// Runs the program on its own thread and keeps what the window must show
// once it has ended: the screen of an error report or start-up message.
class ProgramRunner : public PcObserver {
 public:
  explicit ProgramRunner(VirtualPc& pc) : pc_(pc) { pc_.observer = this; }
  ~ProgramRunner() override;
  ProgramRunner(const ProgramRunner&) = delete;
  ProgramRunner& operator=(const ProgramRunner&) = delete;

  // The --counts file the studies' rows go to; set before start.
  void writeCountsTo(CountsFile& counts) { counts_ = &counts; }
  // Runs the program; `ended` is called on its thread once it has ended.
  void start(std::function<void()> ended);
  [[nodiscard]] bool finished() const { return finished_.load(std::memory_order_acquire); }
  // Waits for the program thread; returns the program's exit status, or 1
  // when the counts could not be written.
  int join();
  // The screen to keep showing after the program has ended, if any.
  std::optional<DisplayPicture> heldPicture();

  // Called on the program thread, which owns the display picture then.
  void programEnding(EndReason reason) override;
  void throwsEnded() override;

 private:
  VirtualPc& pc_;
  std::thread thread_;
  std::atomic<bool> finished_{false};
  int status_ = 0;
  std::mutex mutex_;
  std::optional<DisplayPicture> held_;
  CountsFile* counts_ = nullptr;
  bool countsFailed_ = false;
  void countsWritten(bool written, const std::string& error);
};
