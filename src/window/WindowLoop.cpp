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

WindowLoop::WindowLoop(SDL_Window* window, SDL_Renderer* renderer, VirtualPc& pc, ProgramRunner& runner,
                       Beeper& beeper)
    : window_(window), pc_(pc), runner_(runner), beeper_(beeper), view_(renderer) {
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

void WindowLoop::run() {
  Clock::time_point next = Clock::now();
  while (!done_) {
    Clock::time_point now = Clock::now();
    if (now >= next) {
      frame(now);
      next += refreshPeriod();
      if (next < now) next = now + refreshPeriod();
      if (done_) break;
    }
    // Sleep in the event queue until the next frame is due.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(std::max<int64_t>(wait, 1))) != 0) {
      handle(event);
      while (!done_ && SDL_PollEvent(&event) != 0) handle(event);
    }
  }
}

void WindowLoop::frame(Clock::time_point now) {
  beeper_.play(pc_.speaker);
  if (!holding_ && runner_.finished()) programHasEnded();
  if (done_) return;
  if (!holding_) {
    pc_.display.requestFrame();
    if (pc_.display.takeFrame(frame_, serial_) && !samePicture(frame_, shown_)) {
      shown_ = frame_;
      dirty_ = true;
    }
  }
  // Blinking characters and the cursor: 1.875 blinks a second, as the
  // adapter counts them in frames.
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - started_).count();
  bool blinkVisible = (micros * 15 / 4'000'000) % 2 == 0;
  if (blinkVisible != blinkVisible_ && shown_.textMode()) dirty_ = true;
  blinkVisible_ = blinkVisible;
  updateTitle(now);
  if (dirty_) {
    view_.show(renderPicture(shown_, blinkVisible_, true), pcColour(shown_.border));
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
  shown_ = *held;
  dirty_ = true;
  SDL_SetWindowFullscreen(window_, 0);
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
      } else {
        dirty_ = true;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      dirty_ = true;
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
      bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
      SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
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
