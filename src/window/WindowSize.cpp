#include "window/WindowSize.h"

#include <SDL_syswm.h>

#include <algorithm>

#ifdef SDL_VIDEO_DRIVER_X11
#include <dlfcn.h>

// Xlib is loaded with SDL; looked up, not linked, so the program needs no
// X11 library of its own and runs the same under Wayland.
static bool x11WindowSize(SDL_Window* window, int& width, int& height) {
  using GetAttributes = Status (*)(Display*, Window, XWindowAttributes*);
  static auto* getAttributes = reinterpret_cast<GetAttributes>(dlsym(RTLD_DEFAULT, "XGetWindowAttributes"));
  if (getAttributes == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  XWindowAttributes attributes{};
  if (getAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}
#else
static bool x11WindowSize(SDL_Window* /*window*/, int& /*width*/, int& /*height*/) { return false; }
#endif

void drawableSize(SDL_Window* window, int& width, int& height) {
  SDL_GetWindowSizeInPixels(window, &width, &height);
  int systemWidth = 0;
  int systemHeight = 0;
  if (x11WindowSize(window, systemWidth, systemHeight) && systemWidth > 0 && systemHeight > 0) {
    width = std::min(width, systemWidth);
    height = std::min(height, systemHeight);
  }
}
