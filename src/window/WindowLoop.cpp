#include "window/WindowLoop.h"

#include <algorithm>

#include "pc/Render.h"
#include "window/PcKeys.h"
#include "window/ScreenshotFile.h"

WindowLoop::WindowLoop(SDL_Window* window, Console& console, ProgramRunner& runner, Beeper& beeper,
                       WindowWake& wake)
    : window_(window), console_(console), runner_(runner), beeper_(beeper), wake_(wake), view_(window) {}

std::chrono::nanoseconds WindowLoop::refreshPeriod() const {
  SDL_DisplayMode mode{};
  int display = SDL_GetWindowDisplayIndex(window_);
  int rate = 60;
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30)
    rate = std::min(mode.refresh_rate, 240);
  return std::chrono::nanoseconds(1'000'000'000 / rate);
}

std::chrono::microseconds WindowLoop::sinceStart(Clock::time_point now) const {
  return std::chrono::duration_cast<std::chrono::microseconds>(now - started_);
}

void WindowLoop::run() {
  while (!done_) {
    step(Clock::now());
    if (done_) break;
    Clock::time_point now = Clock::now();
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextWake(now) - now).count();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(std::clamp<int64_t>(wait, 1, 1000))) != 0) {
      handle(event);
      while (!done_ && SDL_PollEvent(&event) != 0) handle(event);
    }
  }
}

// The earliest moment something may need doing without an event: the next
// frame to ask for, a blink edge, a title message to expire, a sound to end.
WindowLoop::Clock::time_point WindowLoop::nextWake(Clock::time_point now) const {
  Clock::time_point next = now + std::chrono::seconds(1);
  if (!holding_ && !frameAsked_)
    next = std::min(next, frameCame_ + std::chrono::duration_cast<Clock::duration>(refreshPeriod()));
  if (auto edge = console_.nextBlinkEdge(sinceStart(now))) next = std::min(next, started_ + *edge);
  if (!message_.empty() && messageUntil_ > now) next = std::min(next, messageUntil_);
  if (auto sounding = beeper_.busyUntil()) next = std::min(next, *sounding);
  return next;
}

void WindowLoop::step(Clock::time_point now) {
  beeper_.play(console_.pc().speaker);
  if (!holding_ && runner_.finished()) programHasEnded();
  if (done_) return;
  if (!holding_) {
    if (console_.takeFrame()) {
      frameAsked_ = false;
      frameCame_ = now;
    }
    // The program answers at its next display write or key wait, and only
    // with a picture that differs from the last; until then the window sleeps.
    if (!frameAsked_ && now >= frameCame_ + refreshPeriod()) {
      console_.requestFrame();
      frameAsked_ = true;
    }
  }
  if (console_.frameChanged(sinceStart(now))) dirty_ = true;
  if (view_.sizeChanged()) dirty_ = true;
  updateTitle(now);
  if (dirty_) {
    // Only what differs from the picture shown reaches the window system.
    Console::Frame frame = console_.frame(sinceStart(now));
    view_.show(frame.image, frame.border);
    dirty_ = false;
  }
}

void WindowLoop::programHasEnded() {
  if (!console_.holding()) {
    done_ = true;
    return;
  }
  // An error report stays readable until the user has seen it; the title
  // says how to go on, so full screen gives way to the window.
  holding_ = true;
  console_.takeFrame();  // the held picture, if not shown yet
  dirty_ = true;
  leaveFullScreen();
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
  else if (holding_)
    title += "the program has ended: press a key or close the window";
  else
    title += console_.speedText();
  if (title != title_) {
    title_ = title;
    SDL_SetWindowTitle(window_, title_.c_str());
  }
}

void WindowLoop::handle(const SDL_Event& event) {
  if (wake_.take(event)) return;  // the next step takes the frame or the end
  switch (event.type) {
    case SDL_QUIT:
      if (holding_)
        done_ = true;
      else
        console_.requestClose();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        if (holding_)
          done_ = true;
        else
          console_.requestClose();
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
  if (holding_) {
    if (Console::keyLeavesEnd(key.repeat != 0, modifierOnly(key.keysym.sym))) done_ = true;
    return;
  }
  if (auto named = namedKeyDown(key.keysym)) console_.press(*named);
}

void WindowLoop::text(const char* utf8) {
  if (holding_) return;
  Uint16 mod = static_cast<Uint16>(SDL_GetModState());
  if (textIgnoredWith(mod)) return;
  for (const auto& named : namedText(utf8, shiftStateOf(mod))) console_.press(named);
}
