#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "frontend/Console.h"
#include "frontend/ProgramRunner.h"
#include "pc/Render.h"
#include "signals/SignalWatch.h"
#include "term/Capabilities.h"
#include "term/Cells.h"
#include "term/ChartCells.h"
#include "term/KeyDecoder.h"
#include "term/TermOptions.h"
#include "term/Terminal.h"

// The terminal's platform around the console: the program runs on its own
// thread (a ProgramRunner, whose every wait is bounded); this one polls the
// terminal's input, the signals' descriptor and a wake pipe the program
// writes when it has published a frame, and draws at most one frame per
// 30th of a second. With nothing new it sleeps until the next blink edge.
class TermApp : public Host {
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
  void standardError(const std::string& line) override;
  // Each published frame wakes the terminal's thread.
  void framePublished() override { wake(); }

 private:
  using Clock = std::chrono::steady_clock;
  void probe();
  void handleInput(const std::vector<TermInput>& inputs);
  void press(const TermInput& input);
  void handleSignals(const std::vector<int>& told);
  void handleSignal(int number);
  void suspend();
  void redrawAll();
  void takeFrame(Clock::time_point now);
  void draw(Clock::time_point now, std::string& out);
  void drawText(const TerminalSize& size, std::string& out);
  void drawGraphics(const TerminalSize& size, const RgbImage& image, std::string& out);
  void drawTooSmall(const TerminalSize& size, int needColumns, std::string& out);
  void leaveImage(std::string& out);
  [[nodiscard]] std::chrono::microseconds sinceStart(Clock::time_point now) const;
  [[nodiscard]] int timeoutMs(Clock::time_point now) const;
  void wake();

  TermOptions options_;
  Terminal& terminal_;
  SignalWatch& signals_;
  Console console_;
  Capabilities capabilities_;
  GraphicsChoice graphics_ = GraphicsChoice::symbols;
  KeyDecoder decoder_;
  CellPainter painter_{ColourDepth::ansi16};
  ChartCells chart_;
  std::vector<TermInput> early_;  // keys typed while the terminal was asked

  int wakePipe_[2] = {-1, -1};
  std::mutex reportMutex_;
  std::vector<std::string> reports_;

  Clock::time_point started_ = Clock::now();
  uint64_t shownSerial_ = 0;  // the console's picture last drawn
  bool frameAsked_ = false;
  Clock::time_point frameCame_{};
  bool dirty_ = true;
  bool blinkVisible_ = true;
  bool resized_ = true;
  int signal_ = 0;
  bool quit_ = false;
  bool inputOpen_ = true;
  // The picture drawn as an image, and where, to send only what changed.
  std::optional<RgbImage> imageShown_;
  std::array<int, 3> imagePlace_{};  // top, left, factor
  bool cursorOn_ = false;
  // Last, so that it is let go first: the program's thread uses the rest.
  std::optional<ProgramRunner> runner_;
};
