#include "term/TermView.h"

#include <algorithm>
#include <utility>

#include "term/Pictures.h"

namespace {
constexpr int kittyImageId = 1985;

void appendMove(int row, int column, std::string& out) {
  out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

bool samePixels(const RgbImage& a, const RgbImage& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// The first row that differs and the row after the last that does, of two
// pictures of one size.
std::pair<int, int> changedRows(const RgbImage& a, const RgbImage& b) {
  auto rowDiffers = [&](int y) {
    auto at = static_cast<size_t>(y * a.width);
    return !std::equal(a.pixels.begin() + static_cast<std::ptrdiff_t>(at),
                       a.pixels.begin() + static_cast<std::ptrdiff_t>(at + static_cast<size_t>(a.width)),
                       b.pixels.begin() + static_cast<std::ptrdiff_t>(at));
  };
  int first = 0;
  while (first < a.height && !rowDiffers(first)) ++first;
  int end = a.height;
  while (end > first && !rowDiffers(end - 1)) --end;
  return {first, end};
}
}  // namespace

std::string tooSmallText(const TerminalSize& size, int ignoredKeys) {
  const int needColumns = fewestColumns;
  bool narrow = size.columns < needColumns;
  bool low = size.rows < fewestRows;
  std::string need;
  if (narrow && low)
    need = std::to_string(needColumns) + " by " + std::to_string(fewestRows) + " characters, it has " +
           std::to_string(size.columns) + " by " + std::to_string(size.rows);
  else if (narrow)
    need = std::to_string(needColumns) + " columns, it has " + std::to_string(size.columns);
  else
    need = std::to_string(fewestRows) + " rows, it has " + std::to_string(size.rows);
  std::string text = "The window is too small: dicestudy-term needs " + need +
                     ". Make it larger to go on. Until then the program waits and keys are ignored "
                     "(Ctrl+\\ leaves).";
  if (ignoredKeys > 0)
    text += " Ignored: " + std::to_string(ignoredKeys) + (ignoredKeys == 1 ? " key." : " keys.");
  return text;
}

TermView::TermView(const ViewSettings& settings)
    : settings_(settings),
      painter_(settings.capabilities.colours),
      chart_(settings.graphics == GraphicsChoice::symbols ? SymbolStyle::symbols : SymbolStyle::blocks) {}

void TermView::clear(std::string& out) {
  painter_.invalidate();
  if (settings_.graphics == GraphicsChoice::kitty && imageShown_) out += kittyDelete(kittyImageId);
  imageShown_.reset();
  out += "\x1b[0m\x1b[2J";
}

void TermView::draw(const DisplayPicture& shown, const RgbImage& image, bool blinkVisible,
                    const TerminalSize& terminal, int ignoredKeys, std::string& out, const CellGrid& below) {
  // A picture moved by the table's coming or going would leave pixels
  // behind where cells are drawn over it: start afresh.
  if (below.rows != below_.rows) leaveImage(out);
  below_ = below;
  TerminalSize size = terminal;
  size.rows -= below.rows;
  // Below one row of the screen and its status line, or narrower than a
  // 40-column screen, nothing readable fits.
  if (size.columns < fewestColumns || size.rows < fewestRows) {
    bool picture = !shown.textMode() && (settings_.graphics == GraphicsChoice::sixel ||
                                         settings_.graphics == GraphicsChoice::kitty);
    if (!picture || !drawPicture(shown, image, size, out)) {
      drawTooSmall(size, ignoredKeys, out);
      return;
    }
    tooSmall_ = false;
    return;
  }
  tooSmall_ = false;
  if (shown.textMode())
    drawText(shown, blinkVisible, size, out);
  else
    drawGraphics(shown, image, size, out);
}

void TermView::leaveImage(std::string& out) {
  if (!imageShown_) return;
  // Cells drawn over an image do not always clear it: start afresh.
  if (settings_.graphics == GraphicsChoice::kitty) out += kittyDelete(kittyImageId);
  imageShown_.reset();
  painter_.invalidate();
  out += "\x1b[0m\x1b[2J";
}

void TermView::paint(const CellGrid& screen, std::string& out) {
  if (below_.rows == 0) {
    painter_.paint(screen, out);
    return;
  }
  CellGrid grid(screen.columns, screen.rows + below_.rows, Cell{});
  std::copy(screen.cells.begin(), screen.cells.end(), grid.cells.begin());
  std::copy(screen.doubleWidth.begin(), screen.doubleWidth.end(), grid.doubleWidth.begin());
  std::copy(below_.cells.begin(), below_.cells.end(),
            grid.cells.begin() + static_cast<std::ptrdiff_t>(screen.cells.size()));
  painter_.paint(grid, out);
}

void TermView::drawCells(const CellGrid& grid, std::string& out) {
  tooSmall_ = false;
  leaveImage(out);
  painter_.paint(grid, out);
  if (cursorOn_) out += "\x1b[?25l";
  cursorOn_ = false;
}

void TermView::drawTooSmall(const TerminalSize& size, int ignoredKeys, std::string& out) {
  tooSmall_ = true;
  leaveImage(out);
  CellGrid grid(size.columns, size.rows, Cell{U' ', 7, 0});
  std::string text = tooSmallText(size, ignoredKeys);
  // Word by word, as many rows as it takes.
  int row = 0;
  int column = 0;
  size_t at = 0;
  while (at < text.size() && row < size.rows) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    int length = static_cast<int>(end - at);
    if (column > 0 && column + length > size.columns) {
      ++row;
      column = 0;
      if (row >= size.rows) break;
    }
    for (int i = 0; i < length && column < size.columns; ++i)
      grid.at(column++, row) = Cell{static_cast<char32_t>(text[at + static_cast<size_t>(i)]), 7, 0};
    if (column < size.columns) ++column;
    at = end + 1;
  }
  paint(grid, out);
  out += "\x1b[?25l";
  cursorOn_ = false;
}

void TermView::drawText(const DisplayPicture& shown, bool blinkVisible, const TerminalSize& size,
                        std::string& out) {
  leaveImage(out);
  int columns = shown.columns();
  // Forty columns in double-width rows where the terminal draws them, so the
  // screen keeps its shape; else one terminal column a character, so that
  // its text reads (and copies) as text.
  bool wide = columns == 40 && settings_.doubleWidthLines && size.columns >= 80;
  CellGrid screen = textCells(shown, blinkVisible);
  // The screen in the middle, the rest in the border colour (the overscan).
  uint8_t border = shown.mode == 7 ? 0 : static_cast<uint8_t>(shown.border & 15);
  Cell fill{U' ', border, border};
  bool cursorShape = shown.hardwareCursorVisible() && shown.hardwareCursorRow < screenRows &&
                     shown.hardwareCursorColumn < columns;
  // What holds something is read in the blink's visible phase, so the
  // window does not move with the blink.
  ViewWindow window =
      view_.choose(blinkVisible ? screen : textCells(shown, true), fill, size.columns, size.rows,
                   cursorShape ? shown.hardwareCursorRow : -1, cursorShape ? shown.hardwareCursorColumn : -1);
  int top = window.rows == screenRows ? (size.rows - (window.status ? 1 : 0) - screenRows) / 2 : 0;
  int width = wide ? size.columns / 2 : size.columns;
  int left = (width - window.columns) / 2;
  paint(composeView(screen, window, size.columns, size.rows, top, left, fill, wide), out);
  int cursorRow = shown.hardwareCursorRow - window.firstRow;
  int cursorColumn = shown.hardwareCursorColumn - window.firstColumn;
  bool cursor = cursorShape && blinkVisible && cursorRow >= 0 && cursorRow < window.rows &&
                cursorColumn >= 0 && cursorColumn < window.columns;
  if (cursor) {
    // The terminal's own cursor, shaped as the PC's: a block when it fills
    // the cell, else an underline.
    appendMove(top + cursorRow, left + cursorColumn, out);
    out += (shown.cursorStart & 0x1f) <= 1 ? "\x1b[2 q" : "\x1b[4 q";
    out += "\x1b[?25h";
  } else if (cursorOn_) {
    out += "\x1b[?25l";
  }
  cursorOn_ = cursor;
}

bool TermView::drawPicture(const DisplayPicture& shown, const RgbImage& image, const TerminalSize& size,
                           std::string& out) {
  int cellWidth = settings_.capabilities.cellWidth;
  int cellHeight = settings_.capabilities.cellHeight;
  if (cellWidth <= 0 || cellHeight <= 0) return false;
  // The largest whole factor that fits above the last row (an image that
  // reached it would scroll the screen).
  int factor = std::min(size.columns * cellWidth / image.width, (size.rows - 1) * cellHeight / image.height);
  if (factor < 1) return false;
  uint8_t background = nearestPcColour(graphicsColour(shown, 0));
  int columns = (image.width * factor + cellWidth - 1) / cellWidth;
  int rows = (image.height * factor + cellHeight - 1) / cellHeight;
  int top = (size.rows - 1 - rows) / 2;
  int left = (size.columns - columns) / 2;
  CellGrid grid(size.columns, size.rows, Cell{U' ', background, background});
  paint(grid, out);
  std::array<int, 3> place{top, left, factor};
  bool same = imageShown_ && place == imagePlace_ && imageShown_->width == image.width &&
              imageShown_->height == image.height;
  if (same && samePixels(*imageShown_, image)) return true;
  if (settings_.graphics == GraphicsChoice::kitty) {
    appendMove(top, left, out);
    out += kittyImage(image, factor, kittyImageId);
  } else if (same) {
    // Only the band of cell rows that holds every changed pixel row.
    auto [first, end] = changedRows(*imageShown_, image);
    int firstCell = first * factor / cellHeight;
    appendMove(top + firstCell, left, out);
    out += sixelImage(image, factor, firstCell * cellHeight, end * factor);
  } else {
    appendMove(top, left, out);
    out += sixelImage(image, factor);
  }
  imageShown_ = image;
  imagePlace_ = place;
  return true;
}

void TermView::drawGraphics(const DisplayPicture& shown, const RgbImage& image, const TerminalSize& size,
                            std::string& out) {
  if (cursorOn_) out += "\x1b[?25l";
  cursorOn_ = false;
  bool picture = settings_.graphics == GraphicsChoice::sixel || settings_.graphics == GraphicsChoice::kitty;
  if (picture && drawPicture(shown, image, size, out)) return;
  leaveImage(out);
  uint8_t background = nearestPcColour(graphicsColour(shown, 0));
  Cell fill{U' ', background, background};
  int width = size.columns >= 80 ? 80 : 40;
  CellGrid chart = chart_.render(image, width);
  ViewWindow window = view_.choose(chart, fill, size.columns, size.rows);
  int top = window.rows == screenRows ? (size.rows - screenRows) / 2 : 0;
  int left = (size.columns - width) / 2;
  paint(composeView(chart, window, size.columns, size.rows, top, left, fill, false), out);
}
