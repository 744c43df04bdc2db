/*
 * Fits a screen's cells into a terminal that may be too small for them. The window is chosen
 * first, by marking which rows and columns hold something and sliding a span over those marks;
 * composeView then copies that window into a terminal-sized grid. hiddenText works the same marks
 * out again from the screen and the window, so both must be the pair that was used for choosing.
 * The follower keeps only the last first row and column, which steer the next choice between
 * equally good spans.
 */
#include "term/ScreenView.h"

#include <cstdlib>
#include <vector>

#include "frontend/Printable.h"

namespace {
// The foreground is not compared, since a space shows only its background; a space on another
// background counts as content.
bool blank(const Cell& cell, const Cell& fill) {
  return cell.character == U' ' && cell.background == fill.background;
}

// Which rows (or columns) hold something.
std::vector<bool> rowsHolding(const CellGrid& screen, const Cell& fill) {
  // Each row's scan stops at its first cell that isn't blank.
  std::vector<bool> holds(static_cast<size_t>(screen.rows), false);
  for (int row = 0; row < screen.rows; ++row)
    for (int column = 0; column < screen.columns && !holds[static_cast<size_t>(row)]; ++column)
      holds[static_cast<size_t>(row)] = !blank(screen.at(column, row), fill);
  return holds;
}

std::vector<bool> columnsHolding(const CellGrid& screen, const Cell& fill) {
  std::vector<bool> holds(static_cast<size_t>(screen.columns), false);
  for (int column = 0; column < screen.columns; ++column)
    for (int row = 0; row < screen.rows && !holds[static_cast<size_t>(column)]; ++row)
      holds[static_cast<size_t>(column)] = !blank(screen.at(column, row), fill);
  return holds;
}

// The lines that hold something outside `count` of them from `first`.
std::vector<int> hiddenLines(const std::vector<bool>& holds, int first, int count) {
  std::vector<int> hidden;
  for (int line = 0; line < static_cast<int>(holds.size()); ++line)
    if ((line < first || line >= first + count) && holds[static_cast<size_t>(line)]) hidden.push_back(line);
  return hidden;
}

// The first of `count` lines to show, `keep` among them: the fewest hidden
// that hold something, then the nearest to `last`, then the first.
int bestSpan(const std::vector<bool>& holds, int count, int keep, int last, size_t& hiddenCount) {
  // Until a candidate is taken, chosen is -1 and hiddenCount is not read, so the caller's old
  // value cannot sway the choice. With 25 lines, count 24 and keep 24, first 0 is skipped (24 >= 0
  // + 24) and first 1 is taken.
  int chosen = -1;
  int total = static_cast<int>(holds.size());
  for (int first = 0; first + count <= total; ++first) {
    if (keep >= 0 && (keep < first || keep >= first + count)) continue;
    size_t hidden = hiddenLines(holds, first, count).size();
    bool better = chosen < 0 || hidden < hiddenCount ||
                  (hidden == hiddenCount && last >= 0 && std::abs(first - last) < std::abs(chosen - last));
    if (better) {
      chosen = first;
      hiddenCount = hidden;
    }
  }
  // When no span qualifies the answer is 0, and hiddenCount stays as the caller left it.
  return chosen < 0 ? 0 : chosen;
}

// "25", "1-3, 25": the lines (counted from 1) as ranges.
std::string ranges(const std::vector<int>& lines) {
  // Needs ascending lines, as hiddenLines gives them: a run grows only while the next number is
  // one higher.
  std::string text;
  for (size_t i = 0; i < lines.size();) {
    size_t end = i;
    while (end + 1 < lines.size() && lines[end + 1] == lines[end] + 1) ++end;
    if (!text.empty()) text.append(", ");
    text.append(std::to_string(lines[i] + 1));
    if (end > i) text.append("-").append(std::to_string(lines[end] + 1));
    i = end + 1;
  }
  return text;
}
}  // namespace

// Columns are settled before rows, because hiding columns that hold something already costs the
// row for the status line.
ViewWindow ViewFollower::choose(const CellGrid& screen, const Cell& fill, int terminalColumns,
                                int terminalRows, int keepRow, int keepColumn) {
  ViewWindow window;
  window.columns = screen.columns;
  size_t hiddenColumns = 0;
  if (terminalColumns < screen.columns) {
    window.columns = terminalColumns;
    window.firstColumn =
        bestSpan(columnsHolding(screen, fill), terminalColumns, keepColumn, lastColumn_, hiddenColumns);
  }
  // Rows are judged over the screen's full width, so text in a hidden column still makes its row
  // count as held.
  std::vector<bool> rows = rowsHolding(screen, fill);
  // Columns hidden need the status line; so do rows hidden without it.
  size_t hiddenRows = 0;
  window.status = hiddenColumns > 0;
  int shown = window.status ? terminalRows - 1 : terminalRows;
  if (shown >= screen.rows) {
    window.rows = screen.rows;
  } else {
    window.rows = shown;
    window.firstRow = bestSpan(rows, shown, keepRow, lastRow_, hiddenRows);
    // The status line takes a row of its own, so the span is chosen again one shorter: 25 held
    // rows in a 24-row terminal first give 24 shown and 1 hidden, then 23 shown and 2 hidden.
    if (hiddenRows > 0 && !window.status) {
      window.status = true;
      window.rows = terminalRows - 1;
      window.firstRow = bestSpan(rows, window.rows, keepRow, lastRow_, hiddenRows);
    }
  }
  lastRow_ = window.firstRow;
  lastColumn_ = window.firstColumn;
  return window;
}

std::string hiddenText(const CellGrid& screen, const Cell& fill, const ViewWindow& window, int width) {
  std::vector<int> rows = hiddenLines(rowsHolding(screen, fill), window.firstRow, window.rows);
  std::vector<int> columns = hiddenLines(columnsHolding(screen, fill), window.firstColumn, window.columns);
  std::string what;
  if (!columns.empty()) what.append(columns.size() == 1 ? "column " : "columns ").append(ranges(columns));
  if (!rows.empty()) {
    if (!what.empty()) what.append(" and ");
    what.append(rows.size() == 1 ? "row " : "rows ").append(ranges(rows));
  }
  std::string text = what.empty() ? std::string("nothing") : what;
  // Works because what starts with a lowercase ASCII letter in every case: "nothing", "column" or
  // "row".
  text[0] = static_cast<char>(text[0] - 'a' + 'A');
  text.append(" hidden (");
  if (window.columns < screen.columns) {
    text.append(std::to_string(window.columns)).append(" of ").append(std::to_string(screen.columns));
    text.append(" columns, ");
  }
  text.append(std::to_string(window.rows))
      .append(" of ")
      .append(std::to_string(screen.rows))
      .append(" rows fit)");
  // The text is all ASCII, so a cut at a byte is a cut at a column.
  if (static_cast<int>(text.size()) > width) text.resize(static_cast<size_t>(width));
  return text;
}

CellGrid composeView(const CellGrid& screen, const ViewWindow& window, int columns, int rows, int top,
                     int left, const Cell& fill, bool doubleWidth) {
  CellGrid grid(columns, rows, fill);
  // A double-width row has room for half the cells: 80 terminal columns take 40.
  int width = doubleWidth ? columns / 2 : columns;
  for (int row = 0; row < window.rows; ++row) {
    int at = top + row;
    if (at < 0 || at >= rows) continue;
    if (doubleWidth) grid.doubleWidth[static_cast<size_t>(at)] = 1;
    // Only the destination is checked against the bounds here; the window must lie within the
    // screen.
    for (int column = 0; column < window.columns; ++column)
      if (left + column >= 0 && left + column < width)
        grid.at(left + column, at) = screen.at(window.firstColumn + column, window.firstRow + row);
  }
  // Drawn after the window, so that it replaces whatever was copied to the last row.
  if (window.status) {
    // Dark on light grey, as a status line stands out.
    std::string text = hiddenText(screen, fill, window, columns);
    int column = 0;
    for (size_t at = 0; at < text.size() && column < columns; ++column) {
      char32_t character = 0;
      size_t length = 1;
      if (!decodeUtf8(text, at, character, length)) character = U'?';
      grid.at(column, rows - 1) = Cell{character, 0, 7};
      at += length;
    }
    for (; column < columns; ++column) grid.at(column, rows - 1) = Cell{U' ', 0, 7};
    // The copy may have marked this row double width; the status text is laid out over the full
    // number of columns.
    grid.doubleWidth[static_cast<size_t>(rows - 1)] = 0;
  }
  return grid;
}
