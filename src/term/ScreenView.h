#pragma once
#include <string>

#include "term/Cells.h"

// The PC's screen has 25 rows of 40 or 80 columns; a terminal may have fewer
// (80 by 24 is the usual default). Such a terminal shows a window of the
// screen that follows the cursor: where the rows and columns left out are
// blank, nothing is lost and nothing more is said; otherwise the last
// terminal row is a status line naming those that hold something.
constexpr int screenRows = 25;
// The fewest terminal rows a window fits in: one row of the screen and the
// status line. Below that, or narrower than a 40-column screen, nothing
// readable fits.
constexpr int fewestRows = 2;
constexpr int fewestColumns = 40;

struct ViewWindow {
  int firstRow = 0;  // the screen's first row shown
  int rows = screenRows;
  int firstColumn = 0;
  int columns = 0;
  bool status = false;  // the terminal's last row says what is hidden
};

class ViewFollower {
 public:
  // The part of `screen` to show in a terminal of `terminalColumns` by
  // `terminalRows` (at least fewestRows), the cell at `keepRow` and
  // `keepColumn` (the cursor's, or -1) in it. A row or column is blank when
  // every cell is a blank of `fill`'s background. Of the windows that hide
  // as little, the one shown last (or the nearest to it) is kept, so that
  // the view does not jump about.
  ViewWindow choose(const CellGrid& screen, const Cell& fill, int terminalColumns, int terminalRows,
                    int keepRow = -1, int keepColumn = -1);

 private:
  int lastRow_ = -1;
  int lastColumn_ = -1;
};

// The status line's words for what `window` hides of `screen`: "Row 25
// hidden (23 of 25 rows fit)", cut to `width` columns.
std::string hiddenText(const CellGrid& screen, const Cell& fill, const ViewWindow& window, int width);

// The terminal's cells: the window of `screen` from terminal row `top`,
// `left` cells in (in the rows' own cells when `doubleWidth`), the rest
// `fill`, and the status line, if any, on the last row.
CellGrid composeView(const CellGrid& screen, const ViewWindow& window, int columns, int rows, int top,
                     int left, const Cell& fill, bool doubleWidth);
