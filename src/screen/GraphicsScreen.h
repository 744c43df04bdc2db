#pragma once
#include <cstdint>
#include <optional>

#include "runtime/RunTimeError.h"
#include "runtime/Working.h"
#include "screen/ScreenState.h"

// The graphics modes' picture: 200 pixel rows of 80 bytes. A text cell is
// 8 pixel rows high; in the four-colour modes it is 2 bytes of each row wide,
// so their text has 40 columns.
inline constexpr int graphicsRowBytes = 80;
inline constexpr int cellPixelRows = 8;
inline constexpr int fourColourCellBytes = 2;
inline constexpr int fourColourColumns = graphicsRowBytes / fourColourCellBytes;

struct PixelPoint {
  int16_t column = 0;
  int16_t row = 0;
};

void setGraphicsMode(Site where = {});
void setBackgroundAndPalette(std::optional<int> background, std::optional<int> palette = std::nullopt,
                             std::optional<int> textColour = std::nullopt, Site where = {});
void setWorldWindow(const Working& x1, const Working& y1, const Working& x2, const Working& y2,
                    Site where = {});
PixelPoint worldToPixel(const Working& x, const Working& y);
void drawLine(const Working& x1, const Working& y1, const Working& x2, const Working& y2,
              std::optional<int> colour = std::nullopt, Site where = {});
void fillBox(const Working& x1, const Working& y1, const Working& x2, const Working& y2, int colour,
             Site where = {});
void drawGlyph(int row, int column, uint8_t code);
// The two bytes each of a glyph's eight pixel rows fills in the four-colour
// mode, in `colour`: what drawGlyph writes there.
struct GlyphCellBytes {
  uint8_t rows[cellPixelRows][fourColourCellBytes];
};
GlyphCellBytes glyphCellBytes(uint8_t code, int colour);
void scrollGraphicsScreen();
void clearGraphicsScreen();
void clearGraphicsRow(int row);

// Pixel access for the drawing code and for tests; no clipping.
void setPixel(int column, int row, int colour);
// Columns left..right of rows top..bottom, all inside the screen, in colour.
void fillPixelRows(int left, int top, int right, int bottom, int colour);
int pixelAt(int column, int row);
