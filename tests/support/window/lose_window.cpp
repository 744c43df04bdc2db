// Takes a window from under its program, as another X client can: destroys
// it (XDestroyWindow) or kills its client's connection (XKillClient).
// Usage: lose_window destroy|kill WINDOW_ID (DISPLAY names the server).
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "destroy") != 0 && std::strcmp(argv[1], "kill") != 0)) {
    std::fprintf(stderr, "usage: lose_window destroy|kill WINDOW_ID\n");
    return 2;
  }
  char* end = nullptr;
  unsigned long window = std::strtoul(argv[2], &end, 0);
  if (end == argv[2] || *end != '\0' || window == 0) {
    std::fprintf(stderr, "lose_window: '%s' is no window id\n", argv[2]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "lose_window: cannot open the display\n");
    return 1;
  }
  if (std::strcmp(argv[1], "destroy") == 0)
    XDestroyWindow(display, window);
  else
    XKillClient(display, window);
  // A fault (no such window) is Xlib's report and status 1.
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
