#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/Display.h"

// One character cell of the terminal: a Unicode character and two of the
// 16 PC colours.
struct Cell {
  char32_t character = U' ';
  uint8_t foreground = 7;
  uint8_t background = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct CellGrid {
  int columns = 0;
  int rows = 0;
  std::vector<Cell> cells;
  // Rows drawn in double-width characters (DECDWL): only their first half
  // of the columns is shown, each cell two columns wide.
  std::vector<uint8_t> doubleWidth;
  CellGrid() = default;
  CellGrid(int columnCount, int rowCount, Cell fill)
      : columns(columnCount),
        rows(rowCount),
        cells(static_cast<size_t>(columnCount * rowCount), fill),
        doubleWidth(static_cast<size_t>(rowCount), 0) {}
  Cell& at(int column, int row) { return cells[static_cast<size_t>(row * columns + column)]; }
  [[nodiscard]] const Cell& at(int column, int row) const {
    return cells[static_cast<size_t>(row * columns + column)];
  }
};

// How colours are sent: 24-bit where the terminal says it has them, else
// the 16 ANSI colours.
enum class ColourDepth { direct, ansi16 };

// The Unicode character of a code page 437 byte (0 shows as a blank).
char32_t cp437Character(uint8_t byte);

// A text screen as cells, one a character: 25 rows of 40 or 80. Blinking
// characters are blank in the hidden phase.
CellGrid textCells(const DisplayPicture& picture, bool blinkVisible);

// Sends a grid to the terminal, only the cells that differ from the grid
// sent before, with the fewest moves and colour changes it can.
class CellPainter {
 public:
  explicit CellPainter(ColourDepth depth) : depth_(depth) {}
  // Appends to `out` what turns the terminal's screen into `grid`.
  void paint(const CellGrid& grid, std::string& out);
  // Forget what the terminal shows (it was cleared, resized or drawn over).
  void invalidate() { shown_ = CellGrid(); }
  [[nodiscard]] ColourDepth depth() const { return depth_; }

 private:
  void colours(const Cell& cell, std::string& out);
  ColourDepth depth_;
  CellGrid shown_;
  // Whether any row has been drawn double width: only then are the rows'
  // widths sent, so that other terminals never see them.
  bool lineWidths_ = false;
  int foreground_ = -1;
  int background_ = -1;
};
