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
  CellGrid() = default;
  CellGrid(int columnCount, int rowCount, Cell fill)
      : columns(columnCount), rows(rowCount), cells(static_cast<size_t>(columnCount * rowCount), fill) {}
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

// A text screen as cells: 25 rows of 80, or of 40 each followed by a blank
// column so that the screen keeps its shape. Blinking characters are blank
// in the hidden phase.
CellGrid textCells(const DisplayPicture& picture, bool blinkVisible);
// The width in terminal columns of a PC character cell on this screen.
int cellScale(const DisplayPicture& picture);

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
  int foreground_ = -1;
  int background_ = -1;
};
