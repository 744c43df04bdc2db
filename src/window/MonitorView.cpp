/*
 * Scales the PC's picture onto a canvas of window pixels and copies that to the window, redrawing
 * only what changed where it can. show compares each image with the last one shown. A new window
 * size, border or image size redraws everything and works out the scale taps again; otherwise only
 * the output pixels whose taps reach a changed source pixel are blended and sent. That shorter
 * path uses the canvas, layout and taps of the last full draw, so a full draw has to come first.
 */
#include "window/MonitorView.h"

#include <algorithm>
#include <cstring>

#include "window/WindowSize.h"

static uint32_t packed(Rgb colour) {
  return 0xFF000000U | (uint32_t{colour.red} << 16) | (uint32_t{colour.green} << 8) | colour.blue;
}

// Adding 128 rounds to the nearest value: 0 and 255 at weight 128 give 32768 >> 8 = 128.
static int mix(int a, int b, int weight) { return (a * (256 - weight) + b * weight + 128) >> 8; }

static Rgb mix(Rgb a, Rgb b, int weight) {
  if (weight == 0) return a;
  return {static_cast<uint8_t>(mix(a.red, b.red, weight)),
          static_cast<uint8_t>(mix(a.green, b.green, weight)),
          static_cast<uint8_t>(mix(a.blue, b.blue, weight))};
}

// The first and last output pixels whose taps reach source pixels first..last.
static bool outputsShowing(const std::vector<ScaleTap>& taps, int first, int last, int& from, int& to) {
  from = -1;
  to = -1;
  for (size_t i = 0; i < taps.size(); ++i) {
    // A tap counts if either of its sources is in the range, so seams are redrawn too: with taps
    // (3,3), (3,4), (4,4), a change in source 4 gives outputs 1 to 2.
    if (taps[i].second < first || taps[i].first > last) continue;
    if (from < 0) from = static_cast<int>(i);
    to = static_cast<int>(i);
  }
  return from >= 0;
}

MonitorView::~MonitorView() {
  // The surface only borrows the canvas's pixels, so it goes first, while the vector still exists.
  if (canvasSurface_ != nullptr) SDL_FreeSurface(canvasSurface_);
}

bool MonitorView::sizeChanged() const {
  int width = 0;
  int height = 0;
  drawableSize(window_, width, height);
  return width != width_ || height != height_;
}

bool MonitorView::prepareCanvas(int width, int height) {
  if (canvasSurface_ != nullptr && width == width_ && height == height_) return true;
  if (canvasSurface_ != nullptr) SDL_FreeSurface(canvasSurface_);
  // assign may move the pixels, which is why the old surface is freed before it and a new one made
  // on the new memory.
  canvas_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  canvasSurface_ = SDL_CreateRGBSurfaceWithFormatFrom(canvas_.data(), width, height, 32, width * 4,
                                                      SDL_PIXELFORMAT_XRGB8888);
  width_ = width;
  height_ = height;
  layout_ = monitorLayout(width, height);
  return canvasSurface_ != nullptr;
}

// Draws the part from x0 up to but not including x1, and y0 to y1 likewise, counted from the
// picture's corner, not the window's. Each pixel is blended along its row first, then with the
// lower row if that has any weight.
void MonitorView::drawPicture(const RgbImage& image, int x0, int x1, int y0, int y1) {
  const ScreenRect& area = layout_.picture;
  for (int y = y0; y < y1; ++y) {
    const ScaleTap& row = rows_[static_cast<size_t>(y)];
    const Rgb* upper = &image.pixels[static_cast<size_t>(row.first * image.width)];
    const Rgb* lower = &image.pixels[static_cast<size_t>(row.second * image.width)];
    uint32_t* out = &canvas_[static_cast<size_t>((area.y + y) * width_ + area.x)];
    for (int x = x0; x < x1; ++x) {
      const ScaleTap& column = columns_[static_cast<size_t>(x)];
      Rgb top = mix(upper[column.first], upper[column.second], column.weight);
      if (row.weight != 0)
        top = mix(top, mix(lower[column.first], lower[column.second], column.weight), row.weight);
      out[x] = packed(top);
    }
  }
}

void MonitorView::drawAll(const RgbImage& image, Rgb border) {
  // Black covers what lies outside the tube; the border colour and then the picture go over it.
  std::fill(canvas_.begin(), canvas_.end(), packed({}));
  const ScreenRect& tube = layout_.tube;
  for (int y = tube.y; y < tube.y + tube.height; ++y) {
    auto row = canvas_.begin() + static_cast<ptrdiff_t>(y) * width_;
    std::fill(row + tube.x, row + tube.x + tube.width, packed(border));
  }
  columns_ = scaleTaps(image.width, layout_.picture.width);
  rows_ = scaleTaps(image.height, layout_.picture.height);
  drawPicture(image, 0, layout_.picture.width, 0, layout_.picture.height);
}

void MonitorView::send(SDL_Surface* surface, SDL_Rect rect) {
  // The blit may change the target rectangle when it clips, so it gets a copy and rect stays whole
  // for the update.
  SDL_Rect target = rect;
  SDL_BlitSurface(canvasSurface_, &rect, surface, &target);
  SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
}

void MonitorView::show(const RgbImage& image, Rgb border) {
  if (image.width <= 0 || image.height <= 0) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  int width = 0;
  int height = 0;
  drawableSize(window_, width, height);
  // The canvas takes the smaller size each way, so that it never reaches beyond the window's
  // surface.
  width = std::min(width, surface->w);
  height = std::min(height, surface->h);
  bool all = !drawn_ || width != width_ || height != height_ || border != border_ ||
             image.width != shown_.width || image.height != shown_.height;
  if (all) {
    if (!prepareCanvas(width, height)) return;
    drawAll(image, border);
    send(surface, {0, 0, width_, height_});
  } else {
    // The rows and the span of columns that differ from what is shown.
    int firstRow = -1;
    int lastRow = -1;
    int firstColumn = image.width;
    int lastColumn = -1;
    for (int y = 0; y < image.height; ++y) {
      const Rgb* now = &image.pixels[static_cast<size_t>(y * image.width)];
      const Rgb* before = &shown_.pixels[static_cast<size_t>(y * image.width)];
      // Equal rows are skipped here, so the two scans below are sure to meet a differing pixel and
      // need no bounds check.
      if (std::memcmp(now, before, sizeof(Rgb) * static_cast<size_t>(image.width)) == 0) continue;
      if (firstRow < 0) firstRow = y;
      lastRow = y;
      int x = 0;
      while (now[x] == before[x]) ++x;
      firstColumn = std::min(firstColumn, x);
      x = image.width - 1;
      while (now[x] == before[x]) --x;
      lastColumn = std::max(lastColumn, x);
    }
    int x0 = 0;
    int x1 = 0;
    int y0 = 0;
    int y1 = 0;
    if (firstRow >= 0 && outputsShowing(columns_, firstColumn, lastColumn, x0, x1) &&
        outputsShowing(rows_, firstRow, lastRow, y0, y1)) {
      // The ranges found include their last pixel while drawPicture stops before its end, hence
      // the + 1. If no row differs, nothing is drawn or sent.
      drawPicture(image, x0, x1 + 1, y0, y1 + 1);
      send(surface, {layout_.picture.x + x0, layout_.picture.y + y0, x1 + 1 - x0, y1 + 1 - y0});
    }
  }
  // The next call compares against this copy, so it has to follow partial draws as well as full
  // ones.
  shown_ = image;
  border_ = border;
  drawn_ = true;
}
