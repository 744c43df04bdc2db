#pragma once
#include "pc/Render.h"
#include "term/Cells.h"

// How the cells of a graphics screen that are not text are drawn.
enum class SymbolStyle {
  // The chafa library's choice among block, half-block and sextant
  // characters, with the nearest PC colours.
  symbols,
  // Only blanks, each coloured with the colour most of its pixels have:
  // any terminal, any font.
  blocks,
};

// A graphics screen as terminal cells, `width` columns (40 or 80) by 25
// rows: every 8 by 8 block of pixels that is exactly a character of the
// font in two colours (the labels, the counter) becomes that character, so
// it stays readable; the rest is drawn in symbols.
class ChartCells {
 public:
  explicit ChartCells(SymbolStyle style) : style_(style) {}
  ~ChartCells();
  ChartCells(const ChartCells&) = delete;
  ChartCells& operator=(const ChartCells&) = delete;
  CellGrid render(const RgbImage& image, int width);

 private:
  void symbolCells(const RgbImage& image, CellGrid& grid);
  SymbolStyle style_;
  void* canvas_ = nullptr;  // a ChafaCanvas, kept while the size stays
  int canvasWidth_ = 0;
};

// The PC colour nearest a colour.
uint8_t nearestPcColour(Rgb colour);
