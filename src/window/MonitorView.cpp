#include "window/MonitorView.h"

#include "window/MonitorLayout.h"

static_assert(sizeof(Rgb) == 3, "pictures are uploaded as packed RGB");

MonitorView::~MonitorView() {
  if (source_ != nullptr) SDL_DestroyTexture(source_);
  if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
}

bool MonitorView::prepareSource(int width) {
  if (source_ != nullptr && sourceWidth_ == width) return true;
  if (source_ != nullptr) SDL_DestroyTexture(source_);
  source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, width, 200);
  sourceWidth_ = width;
  if (source_ == nullptr) return false;
  SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
  return true;
}

SDL_Texture* MonitorView::prepareUpscaled(int width, int height) {
  if (upscaled_ != nullptr && upscaledWidth_ == width && upscaledHeight_ == height) return upscaled_;
  if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
  upscaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
  upscaledWidth_ = width;
  upscaledHeight_ = height;
  if (upscaled_ != nullptr) SDL_SetTextureScaleMode(upscaled_, SDL_ScaleModeLinear);
  return upscaled_;
}

void MonitorView::show(const RgbImage& image, Rgb border) {
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  MonitorLayout layout = monitorLayout(outputWidth, outputHeight);
  if (!prepareSource(image.width)) return;
  SDL_UpdateTexture(source_, nullptr, image.pixels.data(), image.width * 3);

  // Whole factors at least as large as the picture's own size on the screen.
  int factorX = (layout.picture.width + image.width - 1) / image.width;
  int factorY = (layout.picture.height + image.height - 1) / image.height;
  SDL_Texture* shown = source_;
  if (SDL_RenderTargetSupported(renderer_) && (factorX > 1 || factorY > 1)) {
    SDL_Texture* upscaled = prepareUpscaled(image.width * factorX, image.height * factorY);
    if (upscaled != nullptr && SDL_SetRenderTarget(renderer_, upscaled) == 0) {
      SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      shown = upscaled;
    }
  }

  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawColor(renderer_, border.red, border.green, border.blue, 255);
  SDL_Rect tube{layout.tube.x, layout.tube.y, layout.tube.width, layout.tube.height};
  SDL_RenderFillRect(renderer_, &tube);
  SDL_Rect picture{layout.picture.x, layout.picture.y, layout.picture.width, layout.picture.height};
  SDL_RenderCopy(renderer_, shown, nullptr, &picture);
  SDL_RenderPresent(renderer_);
}
