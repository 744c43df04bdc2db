// dicestudy: the program on the virtual PC, shown in a window.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "pc/VirtualPc.h"
#include "window/Beeper.h"
#include "window/ProgramRunner.h"
#include "window/VideoStart.h"
#include "window/WindowLoop.h"

extern char** environ;

static int cannotOpenWindow(const std::string& reason) {
  std::fprintf(stderr, "dicestudy: cannot open a window (%s); dicestudy-headless runs without a display\n",
               reason.c_str());
  SDL_Quit();
  return 1;
}

// The PC as it stands when the program is started from the DOS prompt.
static void preparePc(VirtualPc& pc) {
  for (char** entry = environ; *entry != nullptr; ++entry) pc.dos.environment.emplace_back(*entry);
  pc.display.picture.adapter = AdapterKind::vga;
  pc.display.setMode(3);
  pc.display.picture.egaPaletteStandard = true;
  pc.clock.run();
  pc.dos.majorVersion = 5;
  pc.dos.minorVersion = 0;
  pc.dos.freeMemoryKiB = 640;
}

int main(int argc, char** argv) {
  if (argc > 1) {
    std::fprintf(stderr, "dicestudy: takes no arguments, not '%s' (dicestudy-headless takes options)\n",
                 argv[1]);
    return 2;
  }
  std::string reason;
  if (!startVideo(reason)) return cannotOpenWindow(reason);
  SDL_Window* window = SDL_CreateWindow("dicestudy", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024,
                                        768, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) return cannotOpenWindow(SDL_GetError());
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    std::string error = SDL_GetError();
    SDL_DestroyWindow(window);
    return cannotOpenWindow(error);
  }
  SDL_SetWindowMinimumSize(window, 320, 240);

  int status = 0;
  {
    VirtualPc pc;
    preparePc(pc);
    Beeper beeper;
    if (beeper.open()) pc.speaker.setPlayed(true);
    ProgramRunner runner(pc);
    // The loop takes its first picture before the program owns the display.
    WindowLoop loop(window, renderer, pc, runner, beeper);
    runner.start();
    loop.run();
    status = runner.join();
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return status;
}
