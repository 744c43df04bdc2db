#pragma once
#include <SDL.h>

#include "pc/Render.h"

// Shows a rendered picture as the monitor did: stretched to 4:3, scaled
// sharply (nearest-neighbour up by whole factors, then linear down to the
// exact size), inside an overscan area in the border colour.
class MonitorView {
 public:
  explicit MonitorView(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~MonitorView();
  MonitorView(const MonitorView&) = delete;
  MonitorView& operator=(const MonitorView&) = delete;

  void show(const RgbImage& image, Rgb border);

 private:
  bool prepareSource(int width);
  SDL_Texture* prepareUpscaled(int width, int height);
  SDL_Renderer* renderer_;
  SDL_Texture* source_ = nullptr;
  int sourceWidth_ = 0;
  SDL_Texture* upscaled_ = nullptr;
  int upscaledWidth_ = 0;
  int upscaledHeight_ = 0;
};
