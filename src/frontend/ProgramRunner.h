#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "frontend/Console.h"
#include "pc/VirtualPc.h"

// Runs the program on a thread of its own, as a window and the tests do.
// Every wait on it is bounded: a program that does not end when asked is
// reported through `lost` and ends the process, never hangs it in a join.
class ProgramRunner {
 public:
  // How long a program may take to end once it was asked to close.
  static constexpr std::chrono::seconds closeBound{10};
  // Says why the program was lost (the process then exits with status 1).
  using Lost = std::function<void(const std::string& why)>;

  // Starts `program` (which returns the exit status) at once; `ended` is
  // called on the program's thread once it has returned. `pc` is the
  // machine it runs on, asked to close when a wait runs out.
  ProgramRunner(VirtualPc& pc, std::function<int()> program, std::function<void()> ended = {},
                Lost lost = {});
  // The study on the console's machine.
  explicit ProgramRunner(Console& console, std::function<void()> ended = {}, Lost lost = {});
  // Asks a program still running to close and waits closeBound for it.
  ~ProgramRunner();
  ProgramRunner(const ProgramRunner&) = delete;
  ProgramRunner& operator=(const ProgramRunner&) = delete;

  [[nodiscard]] bool finished() const { return finished_.load(std::memory_order_acquire); }
  // Waits up to `limit` for the program to end: its exit status, or nothing
  // when it is still running. An exception the program let out comes out here.
  std::optional<int> waitForEnd(std::chrono::milliseconds limit);
  // Asks the program to close and waits for its status; a program that
  // will not end within closeBound is lost.
  int closeAndWait(const std::string& why);

 private:
  [[noreturn]] void lose(const std::string& why);

  VirtualPc& pc_;
  Lost lost_;
  std::future<int> status_;
  std::thread thread_;
  std::atomic<bool> finished_{false};
  std::optional<int> ended_;
};
