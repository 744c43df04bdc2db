/*
 * Tries one video driver after another and stops at the first that starts. A set SDL_VIDEODRIVER,
 * even an empty one, bypasses that order and leaves the choice to SDL.
 */
#include "window/VideoStart.h"

#include <SDL.h>

#include <cstdlib>

static bool tryDriver(const char* driver, const char* display, std::string& reason) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  // Only the first failure is kept: with both displays named and failing, the X11 error is
  // reported.
  if (reason.empty()) reason = std::string(display) + ": " + SDL_GetError();
  return false;
}

Result<void> startVideo() {
  if (std::getenv("SDL_VIDEODRIVER") != nullptr) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return {};
    return Failure{SDL_GetError()};
  }
  std::string reason;
  bool named = false;
  if (const char* display = std::getenv("DISPLAY")) {
    named = true;
    if (tryDriver("x11", (std::string("X display ") + display).c_str(), reason)) return {};
  }
  if (const char* display = std::getenv("WAYLAND_DISPLAY")) {
    named = true;
    if (tryDriver("wayland", (std::string("Wayland display ") + display).c_str(), reason)) return {};
  }
  if (tryDriver("KMSDRM", "console", reason)) return {};
  // With no display named, this replaces the console driver's own error.
  if (!named) reason = "neither DISPLAY nor WAYLAND_DISPLAY is set, and no console display was found";
  return Failure{reason};
}
