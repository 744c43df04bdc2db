#pragma once
#include <SDL.h>

#include <chrono>
#include <string>

#include "pc/VirtualPc.h"
#include "window/Beeper.h"
#include "window/MonitorView.h"
#include "window/ProgramRunner.h"
#include "window/SpeedControl.h"

// The window's thread: one frame per monitor refresh, keys to the virtual
// PC, and the program's screen kept up after an error until dismissed.
class WindowLoop {
 public:
  WindowLoop(SDL_Window* window, SDL_Renderer* renderer, VirtualPc& pc, ProgramRunner& runner,
             Beeper& beeper);
  // Returns once the program has ended and nothing is left to show.
  void run();

 private:
  using Clock = std::chrono::steady_clock;
  void frame(Clock::time_point now);
  void handle(const SDL_Event& event);
  void keyDown(const SDL_KeyboardEvent& key);
  bool windowKey(const SDL_KeyboardEvent& key);
  void text(const char* utf8);
  void programHasEnded();
  void updateTitle(Clock::time_point now);
  [[nodiscard]] std::chrono::nanoseconds refreshPeriod() const;

  SDL_Window* window_;
  VirtualPc& pc_;
  ProgramRunner& runner_;
  Beeper& beeper_;
  MonitorView view_;
  SpeedControl speed_;
  Clock::time_point started_ = Clock::now();
  DisplayPicture frame_;
  DisplayPicture shown_;
  uint64_t serial_ = 0;
  bool blinkVisible_ = true;
  bool dirty_ = true;
  bool holding_ = false;  // the program has ended; its last screen stays
  bool done_ = false;
  std::string message_;
  Clock::time_point messageUntil_{};
  std::string title_;
};
