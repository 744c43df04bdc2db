/*
 * Draws lines, boxes and glyphs straight into the picture memory and keeps the colours and the
 * world window. World coordinates pass through worldToPixel, are clipped to 320 by 200, and end in
 * fillRows or setPixel, which do no clipping. In four colours a byte holds four pixels, the
 * leftmost in the top two bits. drawLine and fillBox call display.wrote() after drawing; the
 * pixel, glyph, scroll and clear functions do not, so their callers must.
 */
#include "screen/GraphicsScreen.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pc/Font.h"
#include "runtime/Machine.h"
#include "runtime/Numeric.h"
#include "screen/TextScreen.h"

namespace {
constexpr int rowBytes = graphicsRowBytes;

// Four glyph dots (a nibble, leftmost in bit 3) as the byte of four pixels in
// each colour: every dot becomes two bits of that colour.
constexpr std::array<std::array<uint8_t, 16>, 4> expandedGlyphDots = [] {
  std::array<std::array<uint8_t, 16>, 4> table{};
  for (int c = 0; c < 4; ++c)
    for (int nibble = 0; nibble < 16; ++nibble) {
      uint8_t byte = 0;
      // Dot 0 is the leftmost and lands in bits 7-6. For colour 1 and nibble 0101, dots 1 and 3
      // give 0x10 and 0x01, together 0x11.
      for (int bit = 0; bit < 4; ++bit)
        if (nibble & (8 >> bit)) byte = static_cast<uint8_t>(byte | (c << (6 - 2 * bit)));
      table[static_cast<size_t>(c)][static_cast<size_t>(nibble)] = byte;
    }
  return table;
}();
static_assert(expandedGlyphDots[3][0b1000] == 0xC0 && expandedGlyphDots[1][0b0101] == 0x11);

// Rows lie one after another, 80 bytes each. The row is not checked, so it must be 0 to 199.
uint8_t* pixelRow(int row) { return &machine().display.picture.memory[static_cast<size_t>(row * rowBytes)]; }

void showColours() {
  DisplayPicture& picture = machine().display.picture;
  picture.backgroundColour = graphicsScreen.backgroundColour;
  picture.palette = graphicsScreen.palette;
  picture.brightColours = graphicsScreen.brightColours;
  picture.border = graphicsScreen.backgroundColour;
}

// Columns left..right of rows top..bottom, all included and inside the
// screen: the masks and the row address once, then one span a row.
void fillRows(int left, int top, int right, int bottom, int colour) {
  uint8_t* line = pixelRow(top);
  // Multiplying by 0x55 repeats the two-bit colour in all four pixels: 2 becomes 0xAA. The colour
  // must already be 0 to 3.
  auto pattern = static_cast<uint8_t>(colour * 0x55);
  int firstByte = left >> 2;
  int lastByte = right >> 2;
  // The masks cover the pixels to be painted in the end bytes. For left 5 the mask is 0x3F,
  // sparing pixel 4; for right 6 it is 0xFC, sparing pixel 7.
  auto leftMask = static_cast<uint8_t>(0xFF >> ((left & 3) * 2));
  auto rightMask = static_cast<uint8_t>(0xFF << ((3 - (right & 3)) * 2));
  // When both edges share a byte, only the pixels in both masks may change: 5 to 6 gives 0x3F &
  // 0xFC = 0x3C.
  if (firstByte == lastByte) leftMask &= rightMask;
  for (int row = top; row <= bottom; ++row, line += rowBytes) {
    line[firstByte] = static_cast<uint8_t>((line[firstByte] & ~leftMask) | (pattern & leftMask));
    if (firstByte == lastByte) continue;
    for (int b = firstByte + 1; b < lastByte; ++b) line[b] = pattern;
    line[lastByte] = static_cast<uint8_t>((line[lastByte] & ~rightMask) | (pattern & rightMask));
  }
}

void requireGraphics() {
  if (!textScreen.graphicsMode) raiseError(5);
}

// The borders an end lies beyond: left 1, right 2, top 4, bottom 8.
unsigned beyond(int column, int row) {
  unsigned code = 0;
  if (column < 0) code |= 1;
  if (column > 319) code |= 2;
  if (row < 0) code |= 4;
  if (row > 199) code |= 8;
  return code;
}

// Clips the line to the screen, hands a level line to fillRows, and steps along any other line
// pixel by pixel with an integer decision value.
void drawClippedLine(int c1, int r1, int c2, int r2, int colour) {
  if (beyond(c1, r1) != 0 || beyond(c2, r2) != 0) {
    // Equal columns would make the slope below a division by zero.
    if (c1 == c2) {
      // A vertical line only has its rows limited.
      if (c1 < 0 || c1 > 319) return;
      if ((r1 < 0 && r2 < 0) || (r1 > 199 && r2 > 199)) return;
      r1 = std::clamp(r1, 0, 199);
      r2 = std::clamp(r2, 0, 199);
    } else {
      // Slope and intercept once, as Reals, from the converted ends.
      Real slope;
      // Assigning to a Real rounds to binary32, so these steps are not the same as one longer
      // Working expression and can change which pixel is reached.
      slope = Working(r2 - r1) / Working(c2 - c1);
      Real intercept;
      intercept = Working(r1) - slope * Working(c1);
      // Each pass moves one end to one border, the first end before the second and columns before
      // rows, until both are inside. From (-10,0) to (10,20) the slope is 1 and the intercept 10,
      // so the first end becomes (0,10).
      for (;;) {
        unsigned a = beyond(c1, r1);
        unsigned b = beyond(c2, r2);
        if (a == 0 && b == 0) break;
        // Both ends lie beyond the same border, so no part of the line can show.
        if ((a & b) != 0) return;
        bool first = a != 0;
        int& c = first ? c1 : c2;
        int& r = first ? r1 : r2;
        unsigned code = first ? a : b;
        Real crossing;
        if (code & 3) {
          c = (code & 1) ? 0 : 319;
          crossing = slope * Working(c) + intercept;
          r = roundToInt16(crossing);
        } else {
          r = (code & 4) ? 0 : 199;
          // The slope is not zero here: a level line outside the rows has both ends beyond the
          // same border and has already returned.
          crossing = (Working(r) - intercept) / slope;
          c = roundToInt16(crossing);
        }
      }
    }
  }
  if (r1 == r2) {
    fillRows(std::min(c1, c2), r1, std::max(c1, c2), r1, colour);
    return;
  }
  // From the end with the smaller column; for equal columns, the second.
  if (c1 >= c2) {
    std::swap(c1, c2);
    std::swap(r1, r2);
  }
  int dx = c2 - c1;
  int dy = r2 - r1;
  int stepY = dy < 0 ? -1 : 1;
  int adx = std::abs(dx);
  int ady = std::abs(dy);
  bool xMajor = adx >= ady;
  int major = xMajor ? adx : ady;
  int minor = xMajor ? ady : adx;
  // Zero or more means the minor axis steps too, so ties step. From (0,0) to (4,2) it starts at 0
  // and the pixels are (0,0), (1,1), (2,1), (3,2), (4,2). Starting at the other end would light
  // different pixels, which is why the order of the ends matters.
  int decision = 2 * minor - major;
  int c = c1;
  int r = r1;
  setPixel(c, r, colour);
  for (int i = 0; i < major; ++i) {
    if (xMajor)
      c += 1;
    else
      r += stepY;
    if (decision >= 0) {
      if (xMajor)
        r += stepY;
      else
        c += 1;
      decision += 2 * minor - 2 * major;
    } else {
      decision += 2 * minor;
    }
    setPixel(c, r, colour);
  }
}
}  // namespace

void setPixel(int column, int row, int colour) {
  uint8_t& byte = pixelRow(row)[column >> 2];
  // Column 5 is in byte 1 with shift 4; the other three pixels of the byte are kept.
  int shift = 6 - 2 * (column & 3);
  byte = static_cast<uint8_t>((byte & ~(3 << shift)) | ((colour & 3) << shift));
}

void fillPixelRows(int left, int top, int right, int bottom, int colour) {
  fillRows(left, top, right, bottom, colour);
}

int pixelAt(int column, int row) { return (pixelRow(row)[column >> 2] >> (6 - 2 * (column & 3))) & 3; }

void setGraphicsMode(Site where) {
  enterSite(where);
  // If mode 5 is already showing, only the text colour is reset; the picture, palette and world
  // window stay as they are.
  if (textScreen.displayMode != 5) {
    if (!adapterCanShow(machine().display.picture.adapter, 5)) raiseError(5);
    switchMode(5);
    graphicsScreen.backgroundColour = 0;
    graphicsScreen.palette = 1;
    graphicsScreen.brightColours = true;
    graphicsScreen.windowActive = false;
    showColours();
  }
  graphicsScreen.textColour = 3;
}

void setBackgroundAndPalette(std::optional<int> background, std::optional<int> palette,
                             std::optional<int> textColour, Site where) {
  enterSite(where);
  // In a text mode the same three arguments are passed on as text colours.
  if (!textScreen.graphicsMode) {
    setTextColors(background, palette, textColour, where);
    return;
  }
  // An absent argument keeps its setting. Values wrap to their range, so background 17 becomes 1,
  // and giving a background also turns the bright colours off.
  if (background) {
    graphicsScreen.backgroundColour = static_cast<uint8_t>(*background & 15);
    graphicsScreen.brightColours = false;
  }
  if (palette) graphicsScreen.palette = static_cast<uint8_t>(*palette & 1);
  if (textColour) graphicsScreen.textColour = static_cast<uint8_t>(*textColour & 3);
  showColours();
  machine().display.wrote();
}

// The corners may come in either order. Both checks for an empty range come before any field is
// set, so a refused window leaves the old one in force and no scale divides by zero.
void setWorldWindow(const Working& x1, const Working& y1, const Working& x2, const Working& y2, Site where) {
  enterSite(where);
  requireGraphics();
  bool ySwap = y1 > y2;
  const Working& yMin = ySwap ? y2 : y1;
  const Working& yMax = ySwap ? y1 : y2;
  if (yMin == yMax) raiseError(5);
  bool xSwap = x1 > x2;
  const Working& xMin = xSwap ? x2 : x1;
  const Working& xMax = xSwap ? x1 : x2;
  if (xMin == xMax) raiseError(5);
  // 319 is the distance between the first and last columns: for x from 0 to 10 the scale is 31.9,
  // and x = 10 lands on column 319.
  graphicsScreen.xScale = Working(319) / (xMax - xMin);
  graphicsScreen.yScale = Working(199) / (yMax - yMin);
  graphicsScreen.windowXMin = xMin;
  graphicsScreen.windowYMin = yMin;
  graphicsScreen.windowActive = true;
}

// With a window, y grows upwards: the lowest y maps to row 199 and the highest to row 0. Without
// one, the coordinates are rounded as pixels, with rows growing downwards. The point may lie off
// the screen, so callers clip.
PixelPoint worldToPixel(const Working& x, const Working& y) {
  if (!graphicsScreen.windowActive) return {roundToInt16(x), roundToInt16(y)};
  int16_t column = roundToInt16((x - graphicsScreen.windowXMin) * graphicsScreen.xScale);
  int16_t row = roundToInt16(Working(199) - (y - graphicsScreen.windowYMin) * graphicsScreen.yScale);
  return {column, row};
}

void drawLine(const Working& x1, const Working& y1, const Working& x2, const Working& y2,
              std::optional<int> colour, Site where) {
  enterSite(where);
  requireGraphics();
  PixelPoint a = worldToPixel(x1, y1);
  PixelPoint b = worldToPixel(x2, y2);
  drawClippedLine(a.column, a.row, b.column, b.row, colour ? (*colour & 3) : 3);
  machine().display.wrote();
}

void fillBox(const Working& x1, const Working& y1, const Working& x2, const Working& y2, int colour,
             Site where) {
  enterSite(where);
  requireGraphics();
  PixelPoint a = worldToPixel(x1, y1);
  PixelPoint b = worldToPixel(x2, y2);
  int left = std::min(a.column, b.column);
  int right = std::max(a.column, b.column);
  int top = std::min(a.row, b.row);
  int bottom = std::max(a.row, b.row);
  // A box wholly outside must go before the clamping: columns -9 to -3 would otherwise reach
  // fillRows as 0 to -3.
  if (right < 0 || left > 319 || bottom < 0 || top > 199) return;
  // A left edge off the screen is cut like the others.
  left = std::max(left, 0);
  right = std::min(right, 319);
  top = std::max(top, 0);
  bottom = std::min(bottom, 199);
  fillRows(left, top, right, bottom, colour & 3);
  machine().display.wrote();
}

void drawGlyph(int row, int column, uint8_t code) {
  const uint8_t* glyph = cp437Font[code];
  // Mode 6 has one bit for each pixel, so a glyph row is copied as it is; an even text colour
  // writes a blank cell.
  if (textScreen.displayMode == 6) {
    for (int y = 0; y < 8; ++y) {
      uint8_t bits = (graphicsScreen.textColour & 1) ? glyph[y] : 0;
      pixelRow(cellPixelRows * (row - 1) + y)[column - 1] = bits;
    }
    return;
  }
  // All 64 pixels of the cell are written.
  const GlyphCellBytes cell = glyphCellBytes(code, graphicsScreen.textColour);
  int firstRow = cellPixelRows * (row - 1);
  // Rows and columns of text count from 1, so column 3 starts at byte 4.
  int byte = fourColourCellBytes * (column - 1);
  for (int y = 0; y < 8; ++y) {
    uint8_t* line = pixelRow(firstRow + y);
    line[byte] = cell.rows[y][0];
    line[byte + 1] = cell.rows[y][1];
  }
}

GlyphCellBytes glyphCellBytes(uint8_t code, int colour) {
  const uint8_t* glyph = cp437Font[code];
  const uint8_t* colourTable = expandedGlyphDots[static_cast<size_t>(colour & 3)].data();
  GlyphCellBytes cell{};
  for (int y = 0; y < 8; ++y) {
    // Dots that are off become colour 0. Glyph row 0x90 in colour 3 gives 0xC3 and 0x00.
    cell.rows[y][0] = colourTable[glyph[y] >> 4];
    cell.rows[y][1] = colourTable[glyph[y] & 15];
  }
  return cell;
}

void scrollGraphicsScreen() {
  auto& memory = machine().display.picture.memory;
  // Moves the picture up one text row of 8 pixel rows. Source and target overlap, hence memmove.
  std::memmove(memory.data(), memory.data() + 8 * rowBytes, 192 * rowBytes);
  std::memset(memory.data() + 192 * rowBytes, 0, 8 * rowBytes);
}

void clearGraphicsScreen() { std::memset(machine().display.picture.memory.data(), 0, 200 * rowBytes); }

void clearGraphicsRow(int row) {
  std::memset(pixelRow(cellPixelRows * (row - 1)), 0, cellPixelRows * rowBytes);
}
