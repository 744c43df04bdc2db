#include "window/WindowLoop.h"

#include <poll.h>

#include <algorithm>

#include "pc/Render.h"
#include "window/PcKeys.h"
#include "window/ScreenshotFile.h"

WindowLoop::WindowLoop(SDL_Window* window, Console& console, ProgramRunner& runner, Beeper& beeper,
                       WindowWake& wake, DisplayLoss& loss)
    : window_(window),
      console_(console),
      runner_(runner),
      beeper_(beeper),
      wake_(wake),
      loss_(loss),
      view_(window) {}

std::chrono::microseconds WindowLoop::refreshPeriod() const {
  SDL_DisplayMode mode{};
  int display = SDL_GetWindowDisplayIndex(window_);
  int rate = 60;
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30)
    rate = std::min(mode.refresh_rate, 240);
  return std::chrono::microseconds(1'000'000 / rate);
}

std::chrono::microseconds WindowLoop::sinceStart(Clock::time_point now) const {
  return std::chrono::duration_cast<std::chrono::microseconds>(now - started_);
}

void WindowLoop::run() {
  while (!done_) {
    if (stopIfLost()) break;
    step(Clock::now());
    if (done_ || stopIfLost()) break;
    Clock::time_point now = Clock::now();
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextWake(now) - now).count();
    SDL_Event event;
    if (waitEvent(event, static_cast<int>(std::clamp<int64_t>(wait, 1, 1000)))) {
      handle(event);
      while (!done_ && !loss_.lost() && SDL_PollEvent(&event) != 0) handle(event);
    }
  }
}

// On X11, SDL's own wait is woken from other threads through a second
// connection of SDL's, on whose loss Xlib would end the process from that
// thread; the window waits on its own connection and the wake-up's
// descriptor instead. Elsewhere SDL's wait serves.
bool WindowLoop::waitEvent(SDL_Event& event, int timeoutMs) {
  if (loss_.lost()) return false;
  int connection = loss_.connection();
  if (connection < 0 || wake_.fd() < 0) return SDL_WaitEventTimeout(&event, timeoutMs) != 0;
  if (SDL_PollEvent(&event) != 0) return true;
  // Events Xlib has read already would not make the connection readable.
  if (loss_.eventsWaiting()) return SDL_PollEvent(&event) != 0;
  pollfd fds[2] = {{connection, POLLIN, 0}, {wake_.fd(), POLLIN, 0}};
  if (::poll(fds, 2, timeoutMs) > 0 && (fds[1].revents & POLLIN) != 0) wake_.drain();
  return SDL_PollEvent(&event) != 0;
}

// The program is asked to close as by the close button (the caller waits
// for it); a kept end screen has nowhere left to show.
bool WindowLoop::stopIfLost() {
  if (!loss_.lost()) return false;
  if (holding()) console_.leaveEnd();
  console_.requestClose();
  done_ = true;
  return true;
}

// The earliest moment something may need doing without an event: the
// console's next frame or blink edge, a title message to expire, a sound to
// end.
WindowLoop::Clock::time_point WindowLoop::nextWake(Clock::time_point now) const {
  Clock::time_point next = now + std::chrono::seconds(1);
  if (auto wake = console_.nextWake(sinceStart(now), refreshPeriod()))
    next = std::min(next, started_ + *wake);
  if (!message_.empty() && messageUntil_ > now) next = std::min(next, messageUntil_);
  if (auto sounding = beeper_.busyUntil()) next = std::min(next, *sounding);
  return next;
}

void WindowLoop::step(Clock::time_point now) {
  beeper_.play(console_);
  if (runner_.finished() && !console_.holding()) {
    done_ = true;
    return;
  }
  if (console_.step(sinceStart(now), refreshPeriod())) dirty_ = true;
  if (holding() && !endShown_) {
    // An error report stays readable until the user has seen it; the title
    // says how to go on, so full screen gives way to the window.
    endShown_ = true;
    leaveFullScreen();
  }
  if (view_.sizeChanged()) dirty_ = true;
  updateTitle(now);
  if (dirty_) {
    // Only what differs from the picture shown reaches the window system.
    Console::Frame frame = console_.frame(sinceStart(now));
    view_.show(frame.image, frame.border);
    dirty_ = false;
  }
}

void WindowLoop::toggleFullScreen() {
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) {
    leaveFullScreen();
    return;
  }
  SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
  SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  view_.invalidate();
}

void WindowLoop::leaveFullScreen() {
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0) return;
  SDL_SetWindowFullscreen(window_, 0);
  // Without a window manager nothing resizes the window, yet SDL takes it
  // to have had the screen's size: give it the size it had, which SDL then
  // reads back from the window system.
  if (windowedWidth_ > 0 && windowedHeight_ > 0) SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
  view_.invalidate();
}

void WindowLoop::updateTitle(Clock::time_point now) {
  std::string title = "dicestudy - ";
  if (!message_.empty() && now < messageUntil_)
    title += message_;
  else if (holding())
    title += "the program has ended: press a key or close the window";
  else
    title += console_.speedText();
  if (title != title_) {
    title_ = title;
    SDL_SetWindowTitle(window_, title_.c_str());
  }
}

void WindowLoop::handle(const SDL_Event& event) {
  if (wake_.take(event) || loss_.take(event)) return;  // the next step sees them
  switch (event.type) {
    case SDL_QUIT:
      close();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        close();
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                 event.window.event == SDL_WINDOWEVENT_RESTORED) {
        view_.invalidate();
        dirty_ = true;
      }
      break;
    case SDL_KEYDOWN:
      keyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      text(event.text.text);
      break;
    default:
      break;
  }
}

// Keys that work the window, never seen by the program.
bool WindowLoop::windowKey(const SDL_KeyboardEvent& key) {
  Uint16 mod = key.keysym.mod;
  SDL_Keycode sym = key.keysym.sym;
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0) {
    if (key.repeat == 0) {
      toggleFullScreen();
      dirty_ = true;
    }
    return true;
  }
  if ((sym == SDLK_F11 || sym == SDLK_F12) && (mod & KMOD_CTRL) != 0) {
    if (sym == SDLK_F11)
      console_.slower();
    else
      console_.faster();
    message_.clear();
    return true;
  }
  if (sym == SDLK_PRINTSCREEN) {
    if (key.repeat != 0) return true;
    auto saved = saveScreenshot(console_);
    message_ = saved ? "saved " + *saved : "cannot save the screen: " + saved.error();
    messageUntil_ = Clock::now() + std::chrono::seconds(4);
    return true;
  }
  return sym == SDLK_F11 || sym == SDLK_F12;
}

void WindowLoop::keyDown(const SDL_KeyboardEvent& key) {
  if (windowKey(key)) return;
  if (holding()) {
    if (console_.keyAtEnd(key.repeat != 0, modifierOnly(key.keysym.sym))) done_ = true;
    return;
  }
  if (auto named = namedKeyDown(key.keysym)) console_.press(*named);
}

void WindowLoop::close() {
  if (holding()) {
    console_.leaveEnd();
    done_ = true;
  } else {
    console_.requestClose();
  }
}

void WindowLoop::text(const char* utf8) {
  if (holding()) return;
  Uint16 mod = static_cast<Uint16>(SDL_GetModState());
  if (textIgnoredWith(mod)) return;
  for (const auto& named : namedText(utf8, shiftStateOf(mod))) console_.press(named);
}
