#pragma once
#include <SDL.h>

#include <chrono>
#include <optional>
#include <string>

#include "frontend/Console.h"
#include "frontend/ProgramRunner.h"
#include "window/Beeper.h"
#include "window/DisplayLoss.h"
#include "window/MonitorView.h"
#include "window/WindowWake.h"

// The window's thread: frames from the virtual PC at most once per monitor
// refresh, keys to it, and the program's screen kept up after an error
// until dismissed. Between frames it sleeps in the event wait until an
// event, a new frame, a blink edge or a title to change. A lost display
// ends it as the close button does, with nothing more drawn.
class WindowLoop {
 public:
  WindowLoop(SDL_Window* window, Console& console, ProgramRunner& runner, Beeper& beeper, WindowWake& wake,
             DisplayLoss& loss);
  // Returns once the program has ended and nothing is left to show, or the
  // display is lost (the program, asked to close, may still be ending).
  void run();

 private:
  using Clock = std::chrono::steady_clock;
  void step(Clock::time_point now);
  [[nodiscard]] Clock::time_point nextWake(Clock::time_point now) const;
  void handle(const SDL_Event& event);
  void keyDown(const SDL_KeyboardEvent& key);
  bool windowKey(const SDL_KeyboardEvent& key);
  void toggleFullScreen();
  void leaveFullScreen();
  void text(const char* utf8);
  void close();
  // Stops at once when the display has gone: true then.
  bool stopIfLost();
  // Waits up to `timeoutMs` for an event: true when one came into `event`.
  bool waitEvent(SDL_Event& event, int timeoutMs);
  // The program's end is held and its screen shown: the title says how to
  // go on.
  [[nodiscard]] bool holding() const { return runner_.finished() && console_.holding(); }
  void updateTitle(Clock::time_point now);
  [[nodiscard]] std::chrono::microseconds sinceStart(Clock::time_point now) const;
  [[nodiscard]] std::chrono::microseconds refreshPeriod() const;

  SDL_Window* window_;
  Console& console_;
  ProgramRunner& runner_;
  Beeper& beeper_;
  WindowWake& wake_;
  DisplayLoss& loss_;
  MonitorView view_;
  Clock::time_point started_ = Clock::now();
  bool dirty_ = true;
  bool endShown_ = false;  // full screen has given way to the held end
  bool done_ = false;
  int windowedWidth_ = 0;
  int windowedHeight_ = 0;
  std::string message_;
  Clock::time_point messageUntil_{};
  std::string title_;
};
