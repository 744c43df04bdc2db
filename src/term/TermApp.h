#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/Console.h"
#include "frontend/ProgramRunner.h"
#include "pc/Render.h"
#include "signals/SignalWatch.h"
#include "term/Capabilities.h"
#include "term/KeyDecoder.h"
#include "term/TermOptions.h"
#include "term/TermType.h"
#include "term/TermView.h"
#include "term/TermWay.h"
#include "term/Terminal.h"

// The terminal's platform around the console: the program runs on its own
// thread (a ProgramRunner, whose every wait is bounded); this one polls the
// terminal's input, the signals' descriptor and a wake pipe the program
// writes when it has published a frame, and draws at most one frame per
// 30th of a second. With nothing new it sleeps until the next blink edge.
class TermApp : public ProgramEvents, public ProgramPacing, public FrameWake, public ErrorLines {
 public:
  TermApp(const TermOptions& options, Terminal& terminal, SignalWatch& signals);
  ~TermApp() override;
  TermApp(const TermApp&) = delete;
  TermApp& operator=(const TermApp&) = delete;

  // Runs the program to its end; returns the exit status.
  int run();
  // The lines the program wrote to standard error, and the start-up
  // message if it showed one: written once the terminal is normal again.
  [[nodiscard]] std::vector<std::string> reports();

  void programEnding(EndReason reason) override;
  void throwsEnded() override { way_.throwsEnded(console_.numbers()); }
  void standardError(const std::string& line) override;
  // Each published frame wakes the terminal's thread.
  void framePublished() override { wake(); }
  // Where the program waits while the terminal is too small to show it.
  uint32_t programRuns() override;
  bool holdForFrame() override;

 private:
  using Clock = std::chrono::steady_clock;
  bool ask(std::string_view queries);
  void probe();
  [[nodiscard]] bool mayAskKittyNow() const;
  void takeReply(const std::string& reply);
  void settle();
  void handleInput(const std::vector<TermInput>& inputs);
  void press(const TermInput& input);
  void handleSignals(const std::vector<int>& told);
  void handleSignal(int number);
  void suspend();
  void redrawAll();
  void takeFrame(Clock::time_point now);
  void draw(Clock::time_point now, std::string& out);
  // Holds the program (on its thread, at its next display write or frame)
  // or lets it go.
  void hold(bool held);
  void waitWhileHeld();
  [[nodiscard]] std::chrono::microseconds sinceStart(Clock::time_point now) const;
  [[nodiscard]] int timeoutMs(Clock::time_point now) const;
  void wake();

  TermOptions options_;
  Terminal& terminal_;
  SignalWatch& signals_;
  Console console_;
  Capabilities capabilities_;
  TerminalKind kind_;
  GraphicsChoice graphics_ = GraphicsChoice::symbols;
  KeyDecoder decoder_;
  std::optional<TermView> view_;  // made once the terminal has been asked
  ViewSettings settled_;          // what view_ was made with
  bool kittyAsked_ = false;
  std::vector<TermInput> early_;  // keys typed while the terminal was asked
  TermWay way_;                   // the study's way, on v at the again prompt

  int wakePipe_[2] = {-1, -1};
  std::mutex reportMutex_;
  std::vector<std::string> reports_;

  Clock::time_point started_ = Clock::now();
  uint64_t shownSerial_ = 0;  // the console's picture last drawn
  bool dirty_ = true;
  bool blinkVisible_ = true;
  bool resized_ = true;
  int signal_ = 0;
  bool quit_ = false;
  bool inputOpen_ = true;
  // The terminal is too small: the keys ignored meanwhile, and whether a
  // Break let the program go on regardless.
  bool tooSmall_ = false;
  int ignoredKeys_ = 0;
  bool breakWhileSmall_ = false;
  std::mutex holdMutex_;
  std::condition_variable holdChanged_;
  std::atomic<bool> held_{false};
  // Last, so that it is let go first: the program's thread uses the rest.
  std::optional<ProgramRunner> runner_;
};
