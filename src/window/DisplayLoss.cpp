#include "window/DisplayLoss.h"

#include <SDL_syswm.h>
// Xlib's own header, included by SDL's above where SDL was built for X11.
#include <X11/Xlib.h>

#include <atomic>
#include <string>

namespace {
enum class Loss : int { none, connection, window };

// What the handlers see: Xlib calls them with no word of ours, from the
// thread whose call met the fault (the window's, which makes the X calls).
struct Watched {
  std::atomic<Window> window{0};
  std::atomic<int> loss{static_cast<int>(Loss::none)};
  std::atomic<XErrorHandler> previousError{nullptr};
  std::string displayName;  // written before the handlers are set, then only read
};
Watched watched;

void note(Loss loss) {
  int none = static_cast<int>(Loss::none);
  watched.loss.compare_exchange_strong(none, static_cast<int>(loss));
}

// A fault about the window, once it is gone, is its loss; any fault after a
// loss is an echo of it (requests SDL made before it heard). Other faults
// go where they went before: SDL's handler, then Xlib's report and exit.
int onError(Display* display, XErrorEvent* error) {
  bool aboutWindow = (error->error_code == BadWindow || error->error_code == BadDrawable) &&
                     error->resourceid == watched.window.load();
  if (aboutWindow) note(Loss::window);
  if (aboutWindow || watched.loss.load() != static_cast<int>(Loss::none)) return 0;
  XErrorHandler previous = watched.previousError.load();
  return previous != nullptr ? previous(display, error) : 0;
}

// Returning from the exit handler keeps the process inside the program:
// the call that met the broken connection returns, and the window makes
// no more. Only the window's connection has it: SDL's other one, which
// wakes SDL's event wait, is left unused (WindowLoop::waitEvent), since
// Xlib reads a connection's exit handler before the I/O error handler runs.
void stayInside(Display* /*display*/, void* /*data*/) {}

int onIoError(Display* /*display*/) {
  note(Loss::connection);
  return 0;
}
}  // namespace

DisplayLoss::DisplayLoss(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const char* name = DisplayString(display);
  watched.displayName = name != nullptr ? name : "";
  watched.window.store(info.info.x11.window);
  watched.previousError.store(XSetErrorHandler(onError));
  XSetIOErrorHandler(onIoError);
  XSetIOErrorExitHandler(display, stayInside, nullptr);
  // The window's DestroyNotify comes as a window system event.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  watching_ = true;
  display_ = display;
  connection_ = ConnectionNumber(display);
}

int DisplayLoss::connection() const { return lost() ? -1 : connection_; }

bool DisplayLoss::eventsWaiting() const {
  return display_ != nullptr && !lost() && XPending(static_cast<Display*>(display_)) > 0;
}

bool DisplayLoss::lost() const { return watched.loss.load() != static_cast<int>(Loss::none); }

bool DisplayLoss::take(const SDL_Event& event) {
  if (!watching_ || event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type != DestroyNotify || x.xdestroywindow.window != watched.window.load()) return false;
  note(Loss::window);
  return true;
}

std::optional<std::string> DisplayLoss::why() const {
  switch (static_cast<Loss>(watched.loss.load())) {
    case Loss::connection:
      return "the connection to X display " + watched.displayName + " was closed";
    case Loss::window:
      return "another program destroyed the window";
    case Loss::none:
      break;
  }
  return std::nullopt;
}
