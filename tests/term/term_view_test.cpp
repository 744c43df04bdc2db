// What the terminal front end draws, read back as a terminal would show it:
// the screen's rows in a terminal shorter than the screen, 40 columns as
// text or as double-width rows, the chart's cells and labels, and the
// notice of a terminal too small.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/Printable.h"
#include "pc/Display.h"
#include "pc/Font.h"
#include "pc/Render.h"
#include "term/ChartCells.h"
#include "term/ScreenView.h"
#include "term/TermView.h"

namespace {
// The little of a terminal these programs' output needs: cursor moves,
// double-width rows, clearing, the cursor shown or hidden; colours are left
// out (the cells say them).
struct Shown {
  int columns;
  int rows;
  std::vector<std::u32string> text;
  std::vector<bool> wide;
  int cursorRow = 0;
  int cursorColumn = 0;
  bool cursorVisible = true;

  Shown(int width, int height)
      : columns(width),
        rows(height),
        text(static_cast<size_t>(height), std::u32string(static_cast<size_t>(width), U' ')),
        wide(static_cast<size_t>(height), false) {}

  void feed(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      if (bytes.compare(at, 2, "\x1b#") == 0) {
        wide[static_cast<size_t>(cursorRow)] = bytes[at + 2] == '6';
        at += 3;
        continue;
      }
      if (bytes.compare(at, 2, "\x1b[") == 0) {
        size_t end = bytes.find_first_not_of("0123456789;? ", at + 2);
        std::string params = bytes.substr(at + 2, end - at - 2);
        char final = bytes[end];
        if (final == 'H') {
          size_t semicolon = params.find(';');
          cursorRow = std::stoi(params.substr(0, semicolon)) - 1;
          cursorColumn = std::stoi(params.substr(semicolon + 1)) - 1;
        } else if (final == 'J' && params == "2") {
          for (auto& line : text) line.assign(static_cast<size_t>(columns), U' ');
          wide.assign(static_cast<size_t>(rows), false);
        } else if (final == 'h' && params == "?25") {
          cursorVisible = true;
        } else if (final == 'l' && params == "?25") {
          cursorVisible = false;
        }
        at = end + 1;
        continue;
      }
      char32_t character = 0;
      size_t length = 1;
      ASSERT_TRUE(decodeUtf8(bytes, at, character, length)) << "a byte that is not UTF-8 at " << at;
      int limit = wide[static_cast<size_t>(cursorRow)] ? columns / 2 : columns;
      ASSERT_LT(cursorColumn, limit) << "a character past the row's end";
      text[static_cast<size_t>(cursorRow)][static_cast<size_t>(cursorColumn++)] = character;
      at += length;
    }
  }
  [[nodiscard]] std::string row(int index) const {
    std::string line;
    for (char32_t c : text[static_cast<size_t>(index)]) appendUtf8(c, line);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
  }
};

// `count` blanks, then the text (GCC 12 warns wrongly of "..." + string).
std::string after(size_t count, const std::string& text) { return std::string(count, ' ').append(text); }

DisplayPicture textScreen(int mode, const std::vector<std::pair<int, std::string>>& lines) {
  DisplayPicture picture;
  picture.adapter = AdapterKind::vga;
  picture.mode = static_cast<uint8_t>(mode);
  int columns = picture.columns();
  for (size_t i = 0; i < picture.memory.size(); i += 2) {
    picture.memory[i] = ' ';
    picture.memory[i + 1] = 0x07;
  }
  for (const auto& [row, line] : lines)
    for (size_t column = 0; column < line.size(); ++column)
      picture.memory[static_cast<size_t>((row * columns + static_cast<int>(column)) * 2)] =
          static_cast<uint8_t>(line[column]);
  return picture;
}

// The study's first screen: its title on rows 10 and 11, the prompt on 14
// with the cursor after it.
DisplayPicture titleScreen() {
  DisplayPicture picture = textScreen(1, {{9, "Simulazione di N lanci di due dadi:"},
                                          {10, "studio delle uscite  (da 2 a 12)"},
                                          {13, "Quanti lanci?"}});
  picture.hardwareCursorRow = 13;
  picture.hardwareCursorColumn = 14;
  return picture;
}

Shown drawn(const DisplayPicture& picture, const ViewSettings& settings, TerminalSize size,
            bool* tooSmall = nullptr) {
  TermView view(settings);
  std::string out;
  view.draw(picture, RgbImage{}, true, size, 0, out);
  Shown shown(size.columns, size.rows);
  shown.feed(out);
  if (tooSmall != nullptr) *tooSmall = view.tooSmall();
  return shown;
}

TEST(TermView, FortyColumnsReadAsTextOrAsDoubleWidthRows) {
  // A terminal without double-width rows: one column a character, centred,
  // so that its copy of the screen gives the words.
  Shown plain = drawn(titleScreen(), ViewSettings{}, TerminalSize{80, 25});
  EXPECT_EQ(plain.row(9), after(20, "Simulazione di N lanci di due dadi:"));
  EXPECT_EQ(plain.row(13), after(20, "Quanti lanci?"));
  EXPECT_EQ(plain.cursorRow, 13);
  EXPECT_EQ(plain.cursorColumn, 34);
  EXPECT_TRUE(plain.cursorVisible);
  for (bool wide : plain.wide) EXPECT_FALSE(wide);
  // xterm: each row of the screen double width, the screen keeping its shape.
  ViewSettings xterm;
  xterm.doubleWidthLines = true;
  Shown wide = drawn(titleScreen(), xterm, TerminalSize{80, 25});
  EXPECT_EQ(wide.row(9), "Simulazione di N lanci di due dadi:");
  for (int row = 0; row < 25; ++row) EXPECT_TRUE(wide.wide[static_cast<size_t>(row)]) << "row " << row;
  EXPECT_EQ(wide.cursorColumn, 14) << "in the double-width row's own cells";
  // Wider than 80: still centred, in double cells.
  Shown wider = drawn(titleScreen(), xterm, TerminalSize{120, 25});
  EXPECT_EQ(wider.row(9), after(10, "Simulazione di N lanci di due dadi:"));
  // Too narrow for double width: one column a character.
  Shown narrow = drawn(titleScreen(), xterm, TerminalSize{60, 25});
  EXPECT_EQ(narrow.row(9), after(10, "Simulazione di N lanci di due dadi:"));
  EXPECT_FALSE(narrow.wide[9]);
}

TEST(TermView, AShorterTerminalShowsTheRowsThatHoldSomething) {
  struct Case {
    const char* what;
    DisplayPicture picture;
    TerminalSize size;
    int firstShown;      // the screen's row on the terminal's first
    const char* status;  // the last row, or nullptr for a row of the screen
  };
  DisplayPicture bottom = textScreen(3, {{0, "top"}, {24, "bottom line"}});
  bottom.hardwareCursorRow = 24;
  DisplayPicture full = textScreen(3, {});
  for (int row = 0; row < 25; ++row)
    full.memory[static_cast<size_t>(row * 160)] = static_cast<uint8_t>('A' + row);
  full.hardwareCursorRow = 12;
  const Case cases[] = {
      {"the title screen in 80 by 24: its blank last row left out", titleScreen(), {80, 24}, 0, nullptr},
      {"text on the first and last rows, the cursor on the last",
       bottom,
       {80, 24},
       2,
       "Row 1 hidden (23 of 25 rows fit)"},
      {"every row written, the cursor in the middle",
       full,
       {80, 24},
       0,
       "Rows 24-25 hidden (23 of 25 rows fit)"},
      {"two rows: the cursor's row and the status",
       titleScreen(),
       {40, 2},
       13,
       "Rows 10-11 hidden (1 of 25 rows fit)"},
      {"25 rows and more: the whole screen, centred", titleScreen(), {80, 27}, -1, nullptr},
  };
  for (const auto& c : cases) {
    bool tooSmall = true;
    Shown shown = drawn(c.picture, ViewSettings{}, c.size, &tooSmall);
    EXPECT_FALSE(tooSmall) << c.what;
    int shownRows = c.status == nullptr ? c.size.rows : c.size.rows - 1;
    int first = c.firstShown < 0 ? -(c.size.rows - 25) / 2 : c.firstShown;
    DisplayPicture expected = c.picture;
    for (int row = 0; row < shownRows; ++row) {
      int screenRow = first + row;
      std::string want;
      if (screenRow >= 0 && screenRow < 25) {
        int columns = expected.columns();
        for (int column = 0; column < columns; ++column)
          want += static_cast<char>(expected.memory[static_cast<size_t>((screenRow * columns + column) * 2)]);
        while (!want.empty() && want.back() == ' ') want.pop_back();
        if (!want.empty()) want = after(static_cast<size_t>((c.size.columns - columns) / 2), want);
      }
      EXPECT_EQ(shown.row(row), want) << c.what << ", terminal row " << row;
    }
    if (c.status != nullptr) {
      EXPECT_EQ(shown.row(c.size.rows - 1), c.status) << c.what;
    }
    int cursor = c.picture.hardwareCursorRow - first;
    EXPECT_EQ(shown.cursorRow, cursor) << c.what << ": the cursor's row stays in view";
  }
}

TEST(TermView, TheViewKeepsItsPlaceWhileItShowsAsMuch) {
  // Two windows hide only blank rows: the one shown before stays.
  ViewFollower follower;
  Cell fill{U' ', 0, 0};
  CellGrid middle(40, 25, fill);
  middle.at(0, 9) = Cell{U'x', 7, 0};
  CellGrid low(40, 25, fill);
  low.at(0, 24) = Cell{U'y', 7, 0};
  EXPECT_EQ(follower.choose(middle, fill, 40, 24).firstRow, 0);
  EXPECT_EQ(follower.choose(low, fill, 40, 24).firstRow, 1);
  EXPECT_EQ(follower.choose(middle, fill, 40, 24).firstRow, 1) << "the view did not jump back";
  // A row of coloured blanks (a bar, a band) holds something.
  CellGrid band(40, 25, fill);
  for (int column = 0; column < 40; ++column) band.at(column, 24) = Cell{U' ', 5, 5};
  band.at(0, 0) = Cell{U'z', 7, 0};
  ViewWindow window = ViewFollower().choose(band, fill, 40, 24);
  EXPECT_TRUE(window.status);
  EXPECT_EQ(hiddenText(band, fill, window, 80), "Row 25 hidden (23 of 25 rows fit)");
  EXPECT_EQ(hiddenText(band, fill, window, 10), "Row 25 hid") << "cut to the terminal's width";
}

TEST(TermView, AnEightyColumnScreenInANarrowerTerminalFollowsTheCursor) {
  DisplayPicture prompt = textScreen(3, {{0, "A heading"}, {12, std::string(60, ' ') + "the prompt?"}});
  prompt.hardwareCursorRow = 12;
  prompt.hardwareCursorColumn = 72;
  Shown shown = drawn(prompt, ViewSettings{}, TerminalSize{60, 25});
  // The cursor's column in view, as far left as that allows: columns 14 to
  // 73; the status names the heading's columns that hold letters.
  EXPECT_EQ(shown.row(12), after(47, "the prompt?"));
  EXPECT_EQ(shown.cursorColumn, 72 - 13);
  EXPECT_EQ(shown.row(24), "Columns 1, 3-9 hidden (60 of 80 columns, 24 of 25 rows fit)");
  // Only blank columns to hide: no status line, the whole height.
  DisplayPicture left = textScreen(3, {{0, "A heading"}, {24, "the last row"}});
  left.hardwareCursorRow = 24;
  left.hardwareCursorColumn = 12;
  Shown plain = drawn(left, ViewSettings{}, TerminalSize{60, 25});
  EXPECT_EQ(plain.row(0), "A heading");
  EXPECT_EQ(plain.row(24), "the last row");
}

TEST(TermView, ATerminalTooSmallSaysWhatItNeeds) {
  struct Case {
    DisplayPicture picture;
    TerminalSize size;
    const char* needs;
  };
  const Case cases[] = {
      {titleScreen(), {30, 10}, "needs 40 columns, it has 30."},
      {textScreen(3, {{0, "x"}}), {39, 25}, "needs 40 columns, it has 39."},
      {titleScreen(), {80, 1}, "needs 2 rows, it has 1."},
      {titleScreen(), {20, 1}, "needs 40 by 2 characters, it has 20 by 1."},
  };
  for (const auto& c : cases) {
    bool tooSmall = false;
    drawn(c.picture, ViewSettings{}, c.size, &tooSmall);
    EXPECT_TRUE(tooSmall) << c.needs;
    std::string text = tooSmallText(c.size, 0);
    EXPECT_NE(text.find(c.needs), std::string::npos) << text;
    EXPECT_NE(text.find("keys are ignored"), std::string::npos) << text;
  }
  EXPECT_NE(tooSmallText({30, 10}, 3).find("Ignored: 3 keys."), std::string::npos);
  // The notice wraps within the window, word by word.
  Shown shown = drawn(titleScreen(), ViewSettings{}, TerminalSize{30, 10});
  EXPECT_EQ(shown.row(0), "The window is too small:");
  EXPECT_FALSE(shown.cursorVisible);
}

// Draws `text` into the picture in the font, ink on black, from a text column.
void letters(RgbImage& image, int row, int column, const std::string& text, Rgb ink) {
  for (size_t i = 0; i < text.size(); ++i)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if ((cp437Font[static_cast<uint8_t>(text[i])][y] & (0x80 >> x)) != 0)
          image.pixels[static_cast<size_t>((row * 8 + y) * image.width + (column + static_cast<int>(i)) * 8 +
                                           x)] = ink;
}

std::string cellText(const CellGrid& grid, int row) {
  std::string line;
  for (int column = 0; column < grid.columns; ++column) appendUtf8(grid.at(column, row).character, line);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

TEST(TermChart, LabelsReadAsWordsAndTheRestIsPlainColouredCells) {
  RgbImage image;
  image.width = 320;
  image.height = 200;
  image.pixels.assign(320 * 200, pcColour(0));
  Rgb grey = pcColour(7);
  letters(image, 0, 0, "Distribuzione delle frequenze", grey);
  letters(image, 6, 35, "36", grey);
  letters(image, 23, 3, "2", grey);
  letters(image, 23, 27, "10 11 12", grey);
  // A bar from y 100 down to the axis, 13 pixels wide, and the axis.
  for (int y = 100; y < 181; ++y)
    for (int x = 101; x < 114; ++x) image.pixels[static_cast<size_t>(y * 320 + x)] = pcColour(5);
  ChartCells cells(SymbolStyle::blocks);
  CellGrid grid = cells.render(image, 80);
  EXPECT_EQ(cellText(grid, 0), "Distribuzione delle frequenze");
  EXPECT_EQ(cellText(grid, 6), after(70, "36"));
  // The sums keep their places under their bars: each at twice its column.
  EXPECT_EQ(cellText(grid, 23), after(6, "2") + after(47, "10    11    12"));
  std::vector<int> heights(80, 0);
  std::vector<int> widths(25, 0);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const Cell& cell = grid.at(column, row);
      if (cell.character != U' ') continue;
      // No glyph a font could draw with gaps: a blank in one colour.
      EXPECT_EQ(cell.foreground, cell.background) << "row " << row << " column " << column;
      if (cell.background == 5) {
        ++heights[static_cast<size_t>(column)];
        ++widths[static_cast<size_t>(row)];
      }
    }
  }
  // 13 pixels wide in cells of 4, 81 tall in cells of 8: within a cell.
  int tallest = *std::max_element(heights.begin(), heights.end());
  int widest = *std::max_element(widths.begin(), widths.end());
  EXPECT_NEAR(tallest, 81.0 / 8, 1.0);
  EXPECT_NEAR(widest, 13.0 / 4, 1.0);
}

TEST(TermCells, DoubleWidthRowsAreSentOnlyWhereUsed) {
  CellPainter painter(ColourDepth::ansi16);
  CellGrid grid(80, 3, Cell{U' ', 7, 0});
  std::string out;
  painter.paint(grid, out);
  EXPECT_EQ(out.find("\x1b#"), std::string::npos) << "no row widths to a terminal that needs none";
  grid.doubleWidth[1] = 1;
  grid.at(0, 1) = Cell{U'W', 7, 0};
  out.clear();
  painter.paint(grid, out);
  EXPECT_NE(out.find("\x1b[2;1H\x1b#6"), std::string::npos) << printable(out);
  Shown shown(80, 3);
  shown.feed(out);
  EXPECT_TRUE(shown.wide[1]);
  EXPECT_EQ(shown.row(1), "W");
  // Back to single width: the row is drawn again whole.
  grid.doubleWidth[1] = 0;
  grid.at(79, 1) = Cell{U'E', 7, 0};
  out.clear();
  painter.paint(grid, out);
  shown.feed(out);
  EXPECT_FALSE(shown.wide[1]);
  EXPECT_EQ(shown.row(1), std::string("W").append(78, ' ').append("E"));
}
}  // namespace
