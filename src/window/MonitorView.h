#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "pc/Render.h"
#include "window/MonitorLayout.h"
#include "window/MonitorScaler.h"

// Shows a rendered picture as the monitor did: stretched to 4:3, scaled
// sharply, inside an overscan area in the border colour. It draws into the
// window's own surface and sends the window system only the part that
// changed, so a blinking cursor costs a few hundred pixels, not a frame.
class MonitorView {
 public:
  explicit MonitorView(SDL_Window* window) : window_(window) {}
  ~MonitorView();
  MonitorView(const MonitorView&) = delete;
  MonitorView& operator=(const MonitorView&) = delete;

  // Whether the window's drawable size differs from the one last drawn for;
  // read at every frame, as a window manager may resize at any time.
  [[nodiscard]] bool sizeChanged() const;
  void show(const RgbImage& image, Rgb border);
  // The window system lost what was shown: the next show draws it all.
  void invalidate() { drawn_ = false; }

 private:
  bool prepareCanvas(int width, int height);
  void drawAll(const RgbImage& image, Rgb border);
  // Output pixels [x0, x1) x [y0, y1) of the picture area.
  void drawPicture(const RgbImage& image, int x0, int x1, int y0, int y1);
  void send(SDL_Surface* surface, SDL_Rect rect);

  SDL_Window* window_;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> canvas_;
  SDL_Surface* canvasSurface_ = nullptr;
  MonitorLayout layout_;
  std::vector<ScaleTap> columns_;
  std::vector<ScaleTap> rows_;
  RgbImage shown_;
  Rgb border_{};
  bool drawn_ = false;
};
