#pragma once
#include <SDL.h>

// The size in pixels of what the window shows. Without a window manager a
// full-screen request changes nothing on X11, yet SDL takes the window to
// have the screen's size; there the window system's own size counts.
void drawableSize(SDL_Window* window, int& width, int& height);
