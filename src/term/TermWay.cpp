#include "term/TermWay.h"

#include <algorithm>
#include <string>

#include "frontend/ScreenText.h"
#include "term/ScreenView.h"

namespace {
const Cell blank{U' ', 7, 0};
constexpr uint8_t headingColour = 15;
// Dark on light grey, as the window's status line.
constexpr Cell hintCell{U' ', 0, 7};
// The title and the two header rows.
constexpr int headRows = 3;
constexpr int sidewaysStep = 8;

bool isCharacter(const TermInput& input, char32_t lower) {
  return input.kind == TermInput::Kind::character && !input.ctrl && !input.alt &&
         (input.character == lower || input.character == lower - U'a' + U'A');
}

bool isNamed(const TermInput& input, const char* name) {
  return input.kind == TermInput::Kind::named && !input.ctrl && !input.alt && !input.shift &&
         input.name == name;
}

bool leavesTable(const TermInput& input) {
  return isCharacter(input, U'v') || isCharacter(input, U'q') || isNamed(input, "Esc");
}

// The program's own answers at the prompt.
bool answers(const TermInput& input) { return isCharacter(input, U's') || isCharacter(input, U'n'); }

// `text` from `from` on, in row `row` of `grid`, in cells like `style`.
void put(CellGrid& grid, int row, const std::string& text, int from, Cell style) {
  for (int column = 0; column < grid.columns; ++column) {
    auto at = static_cast<size_t>(from + column);
    style.character = at < text.size() ? static_cast<char32_t>(static_cast<unsigned char>(text[at])) : U' ';
    grid.at(column, row) = style;
  }
}

Cell heading() { return Cell{U' ', headingColour, 0}; }
}  // namespace

bool showsAgainPrompt(const DisplayPicture& shown) {
  const std::vector<std::string> lines = screenLines(shown);
  return std::any_of(lines.begin(), lines.end(),
                     [](const std::string& line) { return line.starts_with("ancora (s/n)?"); });
}

void TermWay::throwsEnded(const std::optional<StudyNumbers>& numbers) {
  std::lock_guard lock(mutex_);
  ++studies_;
  ended_ = numbers;
}

bool TermWay::atPrompt() {
  if (!promptShown_) return false;
  std::lock_guard lock(mutex_);
  return ended_.has_value() && studies_ > answeredStudy_;
}

bool TermWay::key(const TermInput& input) {
  if (layout_ == WayLayout::cover && shown_) {
    // The speed steps are the terminal's own, not the program's.
    if (input.kind == TermInput::Kind::named && input.ctrl && (input.name == "F11" || input.name == "F12"))
      return false;
    if (leavesTable(input))
      shown_ = false;
    else
      scroll(input);
    // The program waits behind the table: no key reaches it.
    return true;
  }
  if (!atPrompt()) return false;
  if (isCharacter(input, U'v')) {
    shown_ = !shown_;
    return true;
  }
  if (shown_ && leavesTable(input)) {
    shown_ = false;
    return true;
  }
  if (answers(input)) {
    std::lock_guard lock(mutex_);
    answeredStudy_ = studies_;
    shown_ = false;
  }
  return false;
}

void TermWay::scroll(const TermInput& input) {
  const int rows = static_cast<int>(points_.size());
  if (isNamed(input, "Up"))
    --firstRow_;
  else if (isNamed(input, "Down"))
    ++firstRow_;
  else if (isNamed(input, "PageUp"))
    firstRow_ -= pageRows_;
  else if (isNamed(input, "PageDown"))
    firstRow_ += pageRows_;
  else if (isNamed(input, "Home"))
    firstRow_ = 0;
  else if (isNamed(input, "End"))
    firstRow_ = rows;
  else if (isNamed(input, "Left"))
    firstColumn_ -= sidewaysStep;
  else if (isNamed(input, "Right"))
    firstColumn_ += sidewaysStep;
  // Clamped when next drawn, where the page's size is known.
}

WayCells TermWay::cells(uint64_t serial, const DisplayPicture& shown, const TerminalSize& size) {
  if (seenSerial_ != serial) {
    seenSerial_ = serial;
    promptShown_ = showsAgainPrompt(shown);
  }
  if (!shown_ || !atPrompt()) {
    shown_ = false;
    layout_ = WayLayout::none;
    return {};
  }
  {
    std::lock_guard lock(mutex_);
    if (pointsOf_ != studies_) {
      // The way of a study of any count takes a few milliseconds.
      pointsOf_ = studies_;
      numbers_ = *ended_;
      points_ = convergenceOf(numbers_);
      firstRow_ = 0;
      firstColumn_ = 0;
    }
  }
  // A terminal too small for anything says so; the table comes back when
  // it is made larger.
  if (size.columns < fewestColumns || size.rows < fewestRows) {
    layout_ = WayLayout::none;
    return {};
  }
  const WayTable table = wayTable(numbers_, points_, size.columns);
  const int rows = headRows + static_cast<int>(table.rows.size()) + 1;
  if (table.width <= size.columns && size.rows - rows >= screenRows) {
    layout_ = WayLayout::below;
    return {layout_, below(table, size.columns)};
  }
  layout_ = WayLayout::cover;
  return {layout_, cover(table, size)};
}

CellGrid TermWay::below(const WayTable& table, int columns) {
  CellGrid grid(columns, headRows + static_cast<int>(table.rows.size()) + 1, blank);
  put(grid, 0, table.title, 0, heading());
  put(grid, 1, table.header[0], 0, heading());
  put(grid, 2, table.header[1], 0, heading());
  for (size_t row = 0; row < table.rows.size(); ++row)
    put(grid, headRows + static_cast<int>(row), table.rows[row], 0, blank);
  put(grid, grid.rows - 1, "v, Esc or q: hide the table", 0, hintCell);
  return grid;
}

CellGrid TermWay::cover(const WayTable& table, const TerminalSize& size) {
  CellGrid grid(size.columns, size.rows, blank);
  // The title and header stay while the points scroll, where a row of
  // points is left for them.
  const int head = size.rows >= headRows + 2 ? headRows : 0;
  const int count = static_cast<int>(table.rows.size());
  pageRows_ = std::max(1, size.rows - 1 - head);
  firstRow_ = std::clamp(firstRow_, 0, std::max(0, count - pageRows_));
  firstColumn_ = std::clamp(firstColumn_, 0, std::max(0, table.width - size.columns));
  if (head > 0) {
    put(grid, 0, table.title, firstColumn_, heading());
    put(grid, 1, table.header[0], firstColumn_, heading());
    put(grid, 2, table.header[1], firstColumn_, heading());
  }
  const int last = std::min(count, firstRow_ + pageRows_);
  for (int row = firstRow_; row < last; ++row)
    put(grid, head + row - firstRow_, table.rows[static_cast<size_t>(row)], firstColumn_, blank);
  // Where the page is first: a narrow terminal cuts the rest.
  std::string hint =
      "Rows " + std::to_string(firstRow_ + 1) + "-" + std::to_string(last) + " of " + std::to_string(count);
  if (table.width > size.columns)
    hint += ", columns " + std::to_string(firstColumn_ + 1) + "-" +
            std::to_string(std::min(table.width, firstColumn_ + size.columns)) + " of " +
            std::to_string(table.width);
  hint += "  v, Esc or q: back to the chart";
  if (table.width > size.columns || count > pageRows_) hint += "  (arrows, PageUp, PageDown)";
  put(grid, size.rows - 1, hint, 0, hintCell);
  return grid;
}
