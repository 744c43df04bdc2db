#include "window/WindowLoop.h"

#include <algorithm>

#include "pc/Render.h"
#include "window/PcKeys.h"
#include "window/ScreenshotFile.h"

// Whether two pictures look the same on the monitor; the program publishes
// many unchanged frames while it waits, and those need no redraw.
static bool samePicture(const DisplayPicture& a, const DisplayPicture& b) {
  return a.adapter == b.adapter && a.mode == b.mode && a.border == b.border &&
         a.backgroundColour == b.backgroundColour && a.palette == b.palette &&
         a.brightColours == b.brightColours && a.egaPaletteStandard == b.egaPaletteStandard &&
         a.hardwareCursorRow == b.hardwareCursorRow && a.hardwareCursorColumn == b.hardwareCursorColumn &&
         a.cursorStart == b.cursorStart && a.cursorEnd == b.cursorEnd && a.memory == b.memory;
}

static bool modifierOnly(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_MODE:
      return true;
    default:
      return false;
  }
}

WindowLoop::WindowLoop(SDL_Window* window, VirtualPc& pc, ProgramRunner& runner, Beeper& beeper,
                       WindowWake& wake)
    : window_(window), pc_(pc), runner_(runner), beeper_(beeper), wake_(wake), view_(window) {
  // Until the program's first frame arrives, show the display it starts on.
  shown_ = pc_.display.picture;
}

std::chrono::nanoseconds WindowLoop::refreshPeriod() const {
  SDL_DisplayMode mode{};
  int display = SDL_GetWindowDisplayIndex(window_);
  int rate = 60;
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30)
    rate = std::min(mode.refresh_rate, 240);
  return std::chrono::nanoseconds(1'000'000'000 / rate);
}

// Blinking characters and the cursor: 1.875 blinks a second, as the
// adapter counts them in frames; a phase lasts 4/15 s.
static constexpr int64_t blinkPhaseMicros = 4'000'000 / 15;

bool WindowLoop::blinkVisibleAt(Clock::time_point now) const {
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - started_).count();
  return (micros * 15 / 4'000'000) % 2 == 0;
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
  if (shown_.textMode()) {
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - started_).count();
    next = std::min(next,
                    started_ + std::chrono::microseconds((micros / blinkPhaseMicros + 1) * blinkPhaseMicros));
  }
  if (!message_.empty() && messageUntil_ > now) next = std::min(next, messageUntil_);
  if (auto sounding = beeper_.busyUntil()) next = std::min(next, *sounding);
  return next;
}

void WindowLoop::step(Clock::time_point now) {
  beeper_.play(pc_.speaker);
  if (!holding_ && runner_.finished()) programHasEnded();
  if (done_) return;
  if (!holding_) {
    if (pc_.display.takeFrame(frame_, serial_)) {
      frameAsked_ = false;
      frameCame_ = now;
      if (!samePicture(frame_, shown_)) {
        setShown(frame_);
        dirty_ = true;
      }
    }
    // The program answers at its next display write or key wait, and only
    // with a picture that differs from the last; until then the window sleeps.
    if (!frameAsked_ && now >= frameCame_ + refreshPeriod()) {
      pc_.display.requestFrame();
      frameAsked_ = true;
    }
  }
  bool blinkVisible = blinkVisibleAt(now);
  if (blinkVisible != blinkVisible_ && shown_.textMode()) dirty_ = true;
  blinkVisible_ = blinkVisible;
  if (view_.sizeChanged()) dirty_ = true;
  updateTitle(now);
  if (dirty_) {
    // Only what differs from the picture shown reaches the window system.
    view_.show(rendered(blinkVisible_), pcColour(shown_.border));
    dirty_ = false;
  }
}

void WindowLoop::programHasEnded() {
  runner_.join();
  auto held = runner_.heldPicture();
  if (!held) {
    done_ = true;
    return;
  }
  // An error report stays readable until the user has seen it; the title
  // says how to go on, so full screen gives way to the window.
  holding_ = true;
  setShown(*held);
  dirty_ = true;
  leaveFullScreen();
}

void WindowLoop::setShown(const DisplayPicture& picture) {
  shown_ = picture;
  for (auto& image : rendered_) image.reset();
}

const RgbImage& WindowLoop::rendered(bool blinkVisible) {
  auto& image = rendered_[blinkVisible ? 1 : 0];
  if (!image) image = renderPicture(shown_, blinkVisible, true);
  return *image;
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
    title += speed_.describe();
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
        pc_.requestClose();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        if (holding_)
          done_ = true;
        else
          pc_.requestClose();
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
      speed_.slower();
    else
      speed_.faster();
    pc_.display.setThrottle(speed_.writesPerFrame());
    message_.clear();
    return true;
  }
  if (sym == SDLK_PRINTSCREEN) {
    if (key.repeat != 0) return true;
    std::string result;
    message_ = saveScreenshot(shown_, result) ? "saved " + result : "cannot save the screen: " + result;
    messageUntil_ = Clock::now() + std::chrono::seconds(4);
    return true;
  }
  return sym == SDLK_F11 || sym == SDLK_F12;
}

void WindowLoop::keyDown(const SDL_KeyboardEvent& key) {
  if (windowKey(key)) return;
  if (holding_) {
    if (key.repeat == 0 && !modifierOnly(key.keysym.sym)) done_ = true;
    return;
  }
  if (auto press = pcKeyForKeyDown(key.keysym)) pc_.keyboard.press(press->key, press->shift);
}

void WindowLoop::text(const char* utf8) {
  if (holding_) return;
  Uint16 mod = static_cast<Uint16>(SDL_GetModState());
  if (textIgnoredWith(mod)) return;
  for (const auto& press : pcKeysForText(utf8, shiftStateOf(mod))) pc_.keyboard.press(press.key, press.shift);
}
