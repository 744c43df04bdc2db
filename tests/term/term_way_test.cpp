// The study's way in the terminal: which keys the table takes at the again
// prompt and which stay the program's, where it goes in a terminal of each
// size, how it scrolls in place of the screen, and its rows against the
// CSV's numbers.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "frontend/Convergence.h"
#include "pc/Display.h"
#include "term/TermWay.h"
#include "term/WayTable.h"

namespace {
DisplayPicture textScreen(const std::vector<std::pair<int, std::string>>& lines) {
  DisplayPicture picture;
  picture.mode = 3;
  for (size_t i = 0; i < picture.memory.size(); i += 2) {
    picture.memory[i] = ' ';
    picture.memory[i + 1] = 0x07;
  }
  for (const auto& [row, line] : lines)
    for (size_t column = 0; column < line.size(); ++column)
      picture.memory[(static_cast<size_t>(row) * 80 + column) * 2] = static_cast<uint8_t>(line[column]);
  return picture;
}

const DisplayPicture againPrompt = textScreen({{0, "Distribuzione delle frequenze"}, {2, "ancora (s/n)?"}});
const DisplayPicture titleScreen = textScreen({{13, "Quanti lanci? 36"}});

StudyNumbers study(Count throws, uint32_t seed) {
  StudyNumbers numbers;
  numbers.throws = throws;
  numbers.seed = seed;
  numbers.seedTicks = 4242;
  numbers.complete = true;
  return numbers;
}

TermInput character(char32_t c, bool ctrl = false) {
  TermInput input;
  input.character = c;
  input.ctrl = ctrl;
  return input;
}

TermInput named(const char* name, bool ctrl = false) {
  TermInput input;
  input.kind = TermInput::Kind::named;
  input.name = name;
  input.ctrl = ctrl;
  return input;
}

std::string rowText(const CellGrid& grid, int row) {
  std::string text;
  for (int column = 0; column < grid.columns; ++column)
    text += static_cast<char>(grid.at(column, row).character);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Each run of blanks as one.
std::string squeezed(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  return out;
}

constexpr TerminalSize tall{80, 64};
constexpr TerminalSize usual{80, 25};
}  // namespace

// Each case: whether a study has ended, whether the screen asks "ancora
// (s/n)?", the terminal's size, the keys before, then a key: whether the
// table takes it (else the program gets it), and where the table is after.
TEST(TermWay, KeysAtTheAgainPrompt) {
  struct Case {
    const char* name;
    bool ended;
    bool prompt;
    TerminalSize size;
    std::vector<TermInput> before;
    TermInput key;
    bool taken;
    WayLayout after;
  };
  const std::vector<Case> cases{
      {"v before any study has ended", false, true, usual, {}, character(U'v'), false, WayLayout::none},
      {"v with no prompt on the screen", true, false, usual, {}, character(U'v'), false, WayLayout::none},
      {"v in a tall terminal: under the chart",
       true,
       true,
       tall,
       {},
       character(U'v'),
       true,
       WayLayout::below},
      {"v in 80 by 25: in place of it", true, true, usual, {}, character(U'v'), true, WayLayout::cover},
      {"V as v", true, true, usual, {}, character(U'V'), true, WayLayout::cover},
      {"Ctrl+V is the program's", true, true, usual, {}, character(U'v', true), false, WayLayout::none},
      {"x is the program's", true, true, usual, {}, character(U'x'), false, WayLayout::none},
      {"Esc with no table is the program's", true, true, usual, {}, named("Esc"), false, WayLayout::none},
      {"s is the program's", true, true, tall, {}, character(U's'), false, WayLayout::none},
      {"v once the prompt is answered",
       true,
       true,
       tall,
       {character(U'n')},
       character(U'v'),
       false,
       WayLayout::none},
      {"s under the table: the program's, the table goes",
       true,
       true,
       tall,
       {character(U'v')},
       character(U's'),
       false,
       WayLayout::none},
      {"N under the table, as s",
       true,
       true,
       tall,
       {character(U'v')},
       character(U'N'),
       false,
       WayLayout::none},
      {"x under the table is the program's",
       true,
       true,
       tall,
       {character(U'v')},
       character(U'x'),
       false,
       WayLayout::below},
      {"v under the table takes it away",
       true,
       true,
       tall,
       {character(U'v')},
       character(U'v'),
       true,
       WayLayout::none},
      {"Esc under the table", true, true, tall, {character(U'v')}, named("Esc"), true, WayLayout::none},
      {"q under the table", true, true, tall, {character(U'v')}, character(U'q'), true, WayLayout::none},
      {"s in place of the screen: held",
       true,
       true,
       usual,
       {character(U'v')},
       character(U's'),
       true,
       WayLayout::cover},
      {"n in place of the screen: held",
       true,
       true,
       usual,
       {character(U'v')},
       character(U'n'),
       true,
       WayLayout::cover},
      {"Enter in place of the screen: held",
       true,
       true,
       usual,
       {character(U'v')},
       named("Enter"),
       true,
       WayLayout::cover},
      {"Ctrl+F12 in place of the screen: the speed step's",
       true,
       true,
       usual,
       {character(U'v')},
       named("F12", true),
       false,
       WayLayout::cover},
      {"PageDown scrolls it",
       true,
       true,
       usual,
       {character(U'v')},
       named("PageDown"),
       true,
       WayLayout::cover},
      {"v in place of the screen",
       true,
       true,
       usual,
       {character(U'v')},
       character(U'v'),
       true,
       WayLayout::none},
      {"Esc in place of the screen",
       true,
       true,
       usual,
       {character(U'v')},
       named("Esc"),
       true,
       WayLayout::none},
      {"Q in place of the screen",
       true,
       true,
       usual,
       {character(U'v')},
       character(U'Q'),
       true,
       WayLayout::none},
      {"s held, then Esc: the prompt still asks",
       true,
       true,
       usual,
       {character(U'v'), character(U's'), named("Esc")},
       character(U'v'),
       true,
       WayLayout::cover},
  };
  for (const Case& c : cases) {
    TermWay way;
    if (c.ended) way.throwsEnded(study(36, 12345));
    const DisplayPicture& shown = c.prompt ? againPrompt : titleScreen;
    (void)way.cells(1, shown, c.size);
    for (const TermInput& input : c.before) {
      (void)way.key(input);
      (void)way.cells(1, shown, c.size);
    }
    EXPECT_EQ(way.key(c.key), c.taken) << c.name;
    EXPECT_EQ(way.cells(1, shown, c.size).layout, c.after) << c.name;
  }
}

// A terminal too small for anything gets its notice, not the table, which
// comes back when the terminal is made larger.
TEST(TermWay, TooSmallATerminal) {
  TermWay way;
  way.throwsEnded(study(36, 12345));
  (void)way.cells(1, againPrompt, usual);
  ASSERT_TRUE(way.key(character(U'v')));
  EXPECT_EQ(way.cells(1, againPrompt, TerminalSize{30, 10}).layout, WayLayout::none);
  EXPECT_EQ(way.cells(1, againPrompt, TerminalSize{80, 1}).layout, WayLayout::none);
  EXPECT_EQ(way.cells(1, againPrompt, usual).layout, WayLayout::cover);
}

// Answered, the next study's prompt is the table's again, with that study's
// points; the screen leaving the prompt takes the table away.
TEST(TermWay, TheNextStudy) {
  TermWay way;
  way.throwsEnded(study(36, 12345));
  (void)way.cells(1, againPrompt, tall);
  ASSERT_TRUE(way.key(character(U'v')));
  EXPECT_EQ(rowText(way.cells(1, againPrompt, tall).grid, 0),
            "The study's way: 36 throws from tick 4242, 3 points");
  EXPECT_FALSE(way.key(character(U's')));
  EXPECT_EQ(way.cells(2, titleScreen, tall).layout, WayLayout::none);
  way.throwsEnded(study(1000, 777));
  (void)way.cells(3, againPrompt, tall);
  ASSERT_TRUE(way.key(character(U'v')));
  EXPECT_EQ(rowText(way.cells(3, againPrompt, tall).grid, 0),
            "The study's way: 1000 throws from tick 4242, 7 points");
  EXPECT_EQ(way.cells(4, titleScreen, tall).layout, WayLayout::none);
  EXPECT_FALSE(way.key(character(U'v')));
}

// In place of the screen the title and header stay, the points scroll
// under them and the last row says which are shown; a terminal narrower
// than the table scrolls sideways too.
TEST(TermWay, ScrollsInPlaceOfTheScreen) {
  TermWay way;
  way.throwsEnded(study(1'000'000, 99));  // 16 points
  const TerminalSize size{80, 10};        // 6 rows of points
  (void)way.cells(1, againPrompt, size);
  ASSERT_TRUE(way.key(character(U'v')));
  struct Step {
    const char* key;
    const char* firstRow;  // the first row of points, its throws
    const char* hint;
  };
  const std::vector<Step> steps{
      {"", "10", "Rows 1-6 of 16"},
      {"Down", "20", "Rows 2-7 of 16"},
      {"PageDown", "2000", "Rows 8-13 of 16"},
      {"PageDown", "20000", "Rows 11-16 of 16"},
      {"Down", "20000", "Rows 11-16 of 16"},
      {"Up", "10000", "Rows 10-15 of 16"},
      {"Home", "10", "Rows 1-6 of 16"},
      {"Up", "10", "Rows 1-6 of 16"},
      {"End", "20000", "Rows 11-16 of 16"},
      {"PageUp", "200", "Rows 5-10 of 16"},
  };
  for (const Step& step : steps) {
    if (*step.key != 0) {
      EXPECT_TRUE(way.key(named(step.key))) << step.key;
    }
    const WayCells cells = way.cells(1, againPrompt, size);
    ASSERT_EQ(cells.layout, WayLayout::cover);
    ASSERT_EQ(cells.grid.rows, 10);
    EXPECT_TRUE(rowText(cells.grid, 0).starts_with("The study's way: 1000000 throws")) << step.key;
    EXPECT_EQ(squeezed(rowText(cells.grid, 2)), " throws chi-square p-value sum std. errors") << step.key;
    std::istringstream first(rowText(cells.grid, 3));
    std::string throws;
    first >> throws;
    EXPECT_EQ(throws, step.firstRow) << "after " << step.key;
    EXPECT_TRUE(rowText(cells.grid, 9).starts_with(step.hint))
        << "after " << step.key << ": " << rowText(cells.grid, 9);
  }
  // Forty columns show the left of it, Right the rest.
  const TerminalSize narrow{40, 10};
  const std::string left = rowText(way.cells(1, againPrompt, narrow).grid, 9);
  EXPECT_TRUE(left.starts_with("Rows 5-10 of 16, columns 1-40 of ")) << left;
  (void)way.key(named("Right"));
  const std::string right = rowText(way.cells(1, againPrompt, narrow).grid, 9);
  EXPECT_TRUE(right.starts_with("Rows 5-10 of 16, columns 9-48 of ")) << right;
}

// The rows say each point's numbers as --convergence writes them, columns
// lined up, two blanks between them where they fit and one where not.
TEST(TermWay, RowsAsTheCsvWritesThem) {
  const StudyNumbers numbers = study(1'000'000'000'000, 4'000'000'007U);
  const std::vector<ConvergencePoint> points = convergenceOf(numbers);
  std::istringstream csv(convergenceCsvRows(1, numbers, points));
  const WayTable wide = wayTable(numbers, points, 1000);
  const WayTable table = wayTable(numbers, points, wide.width - 1);
  ASSERT_EQ(table.rows.size(), points.size());
  EXPECT_EQ(table.width, wide.width - 4);
  EXPECT_NE(wide.header[1].find("throws  chi-square"), std::string::npos) << wide.header[1];
  EXPECT_NE(table.header[1].find("throws chi-square"), std::string::npos) << table.header[1];
  std::string line;
  for (const std::string& row : table.rows) {
    ASSERT_TRUE(std::getline(csv, line));
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
    std::istringstream shown(row);
    std::string throws, chiSquare, pValue, sum, deviation;
    shown >> throws >> chiSquare >> pValue >> sum >> deviation;
    // throws, chi_square, p_value, largest_deviation_sum, largest_deviation.
    EXPECT_EQ(throws, fields[2]);
    EXPECT_EQ(chiSquare, fields[3]);
    EXPECT_EQ(pValue, fields[4]);
    EXPECT_EQ(sum, fields[7]);
    EXPECT_EQ(deviation, fields[6]);
    // Each column starts where its header's does.
    EXPECT_EQ(row.find(chiSquare, throws.size()), table.header[1].find("chi-square")) << row;
  }
}
