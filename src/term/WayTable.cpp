/*
 * Lays out a study's convergence points as lines of plain text. The numbers become strings first,
 * the column widths are measured from those strings and the column names, and the gap is chosen
 * from the widths' total; only then can the header and rows be joined. The finished lines are
 * measured last, which gives the width a caller needs to tell whether the table fits.
 */
#include "term/WayTable.h"

#include <algorithm>
#include <array>

#include "frontend/NumberFormat.h"

namespace {
// Throws, chi-square, p-value, and the largest deviation's sum and size.
constexpr size_t columnCount = 5;
using Line = std::array<std::string, columnCount>;
// Counts read from the right, the other numbers from their first digit so
// that their decimal points mostly line up.
constexpr std::array<bool, columnCount> rightAligned{true, false, false, true, false};

std::string padded(const std::string& text, size_t width, bool right) {
  // The min keeps the unsigned subtraction from wrapping when the text is longer than the width;
  // such text comes back uncut.
  std::string blanks(width - std::min(width, text.size()), ' ');
  return right ? blanks + text : text + blanks;
}

std::string joined(const Line& line, const std::array<size_t, columnCount>& widths, size_t gap) {
  std::string text;
  for (size_t column = 0; column < columnCount; ++column) {
    if (column > 0) text.append(gap, ' ');
    text += padded(line[column], widths[column], rightAligned[column]);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}
}  // namespace

WayTable wayTable(const StudyNumbers& numbers, const std::vector<ConvergencePoint>& points, int columns) {
  std::vector<Line> lines;
  lines.reserve(points.size());
  for (const ConvergencePoint& point : points)
    lines.push_back({decimalText(point.throws), shortestDouble(point.test.statistic), point.test.pValueText,
                     std::to_string(point.largestDeviationSum), shortestDouble(point.largestDeviation)});
  const Line names{"throws", "chi-square", "p-value", "sum", "std. errors"};
  std::array<size_t, columnCount> widths{};
  for (size_t column = 0; column < columnCount; ++column) {
    widths[column] = names[column].size();
    for (const Line& line : lines) widths[column] = std::max(widths[column], line[column].size());
  }
  size_t total = 0;
  for (size_t width : widths) total += width;
  // The names alone need 6 + 10 + 7 + 3 + 11 = 37 characters, so with four gaps of 2 they fit from
  // 45 columns on. The max keeps a negative count from turning huge in the cast.
  const size_t gap = total + 2 * (columnCount - 1) <= static_cast<size_t>(std::max(columns, 0)) ? 2 : 1;

  WayTable table;
  table.title = "The study's way: " + decimalText(numbers.throws) + " throws from tick " +
                std::to_string(numbers.seedTicks) + ", " + std::to_string(points.size()) +
                (points.size() == 1 ? " point" : " points");
  // "largest deviation" over its two columns, the sum's and the size's.
  const size_t groupAt = widths[0] + widths[1] + widths[2] + 3 * gap;
  // Widths of 6, 10 and 7 with gaps of 2 give 29 blanks, which is where the sum's column begins.
  table.header.push_back(std::string(groupAt, ' ') + "largest deviation");
  table.header.push_back(joined(names, widths, gap));
  table.rows.reserve(lines.size());
  for (const Line& line : lines) table.rows.push_back(joined(line, widths, gap));
  // The title plays no part in choosing the gap, so the width can exceed `columns` even with
  // single blanks.
  for (const std::string* line : {&table.title, &table.header[0], &table.header[1]})
    table.width = std::max(table.width, static_cast<int>(line->size()));
  for (const std::string& row : table.rows) table.width = std::max(table.width, static_cast<int>(row.size()));
  return table;
}
