#pragma once
#include <SDL.h>

#include <optional>
#include <string>

// Notices the window's display going away under it: the X connection
// broken (the server ended, the client killed) or the window destroyed by
// another client. Xlib's own answer is a report of several lines and an
// exit from inside the library, which would lose the study under way;
// instead the loss is noted, from whatever thread's X call met it, and the
// window loop closes as its close button does. Only on X11; elsewhere it
// notices nothing. One at a time per process; once a loss is noted its
// handlers stay for the rest of the process (what is left of the display
// must not report in Xlib's way either).
class DisplayLoss {
 public:
  explicit DisplayLoss(SDL_Window* window);
  DisplayLoss(const DisplayLoss&) = delete;
  DisplayLoss& operator=(const DisplayLoss&) = delete;

  // Whether the display was lost, from any thread.
  [[nodiscard]] bool lost() const;
  // An event of the window system's own (SDL_SYSWMEVENT) that says the
  // window was destroyed notes the loss; true for such an event.
  bool take(const SDL_Event& event);
  // What was lost, for the one line that says so; nothing before a loss.
  [[nodiscard]] std::optional<std::string> why() const;

  // The X connection to wait on, readable when events come; -1 when the
  // window is not on X11 or the display is lost.
  [[nodiscard]] int connection() const;
  // Sends what is buffered and reads what has come: true when events wait
  // for SDL to take them (false once the display is lost).
  [[nodiscard]] bool eventsWaiting() const;

 private:
  bool watching_ = false;
  int connection_ = -1;
  void* display_ = nullptr;  // the Display, on the window's thread only
};
