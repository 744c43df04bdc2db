/*
 * Converts a PC text screen into a grid of Unicode cells, and turns grids into the escape
 * sequences that update a terminal. The painter compares each new grid with the last one it
 * painted and remembers the colours last sent. That memory holds only if all the output reaches
 * the terminal in order and nothing else draws there; otherwise invalidate() must come before the
 * next paint.
 */
#include "term/Cells.h"

#include <array>

#include "frontend/Cp437.h"
#include "frontend/Printable.h"
#include "pc/Render.h"

namespace {
// Needs at least one byte. The lead byte keeps its low bits and each later byte adds six: C3 A9
// gives (3 << 6) | 0x29 = 0xE9.
char32_t decode(std::string_view utf8) {
  auto lead = static_cast<unsigned char>(utf8[0]);
  if (utf8.size() == 1) return lead;
  char32_t value = utf8.size() == 2 ? (lead & 0x1f) : utf8.size() == 3 ? (lead & 0x0f) : (lead & 0x07);
  for (size_t i = 1; i < utf8.size(); ++i)
    value = (value << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3f);
  return value;
}

const std::array<char32_t, 256>& cp437Table() {
  static const std::array<char32_t, 256> table = [] {
    std::array<char32_t, 256> characters{};
    for (int byte = 0; byte < 256; ++byte) characters[byte] = decode(cp437ToUtf8(static_cast<uint8_t>(byte)));
    return characters;
  }();
  return table;
}

void appendNumber(int value, std::string& out) { out += std::to_string(value); }
}  // namespace

char32_t cp437Character(uint8_t byte) { return cp437Table()[byte]; }

CellGrid textCells(const DisplayPicture& picture, bool blinkVisible) {
  int columns = picture.columns();
  bool mono = picture.mode == 7;
  CellGrid grid(columns, 25, Cell{});
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < columns; ++column) {
      // Each character takes two bytes, code then attribute, so row 1 of an 80-column screen
      // starts at byte 160.
      size_t offset = static_cast<size_t>((row * columns + column) * 2);
      uint8_t character = picture.memory[offset];
      uint8_t attribute = picture.memory[offset + 1];
      CellColours colours = cellColours(attribute, mono);
      bool hidden = (attribute & 0x80) != 0 && !blinkVisible;
      grid.at(column, row) =
          Cell{hidden ? U' ' : cp437Character(character), static_cast<uint8_t>(colours.foreground),
               static_cast<uint8_t>(colours.background)};
    }
  }
  return grid;
}

// The ANSI colour nearest a PC colour: the PC counts blue, green, red from
// the low bit, ANSI red, green, blue.
static int ansiOf(int pc) { return ((pc & 4) >> 2) | (pc & 2) | ((pc & 1) << 2); }

void CellPainter::colours(const Cell& cell, std::string& out) {
  // Without this return an unchanged cell would send "\x1b[m", which resets all colours.
  if (cell.foreground == foreground_ && cell.background == background_) return;
  out += "\x1b[";
  bool first = true;
  auto separator = [&] {
    if (!first) out += ';';
    first = false;
  };
  // One colour as SGR parameters: 24-bit where the terminal has it, else the
  // 16 ANSI colours (bright ones from the brighter base).
  auto colour = [&](uint8_t pc, const char* direct, int base, int brightBase) {
    separator();
    if (depth_ == ColourDepth::direct) {
      Rgb rgb = pcColour(pc);
      out += direct;
      appendNumber(rgb.red, out);
      out += ';';
      appendNumber(rgb.green, out);
      out += ';';
      appendNumber(rgb.blue, out);
    } else {
      // PC colour 12 has bit 8 set and ansiOf gives 1, so as a foreground it is sent as 91.
      appendNumber((pc & 8 ? brightBase : base) + ansiOf(pc), out);
    }
  };
  if (cell.foreground != foreground_) colour(cell.foreground, "38;2;", 30, 90);
  if (cell.background != background_) colour(cell.background, "48;2;", 40, 100);
  out += 'm';
  foreground_ = cell.foreground;
  background_ = cell.background;
}

void CellPainter::paint(const CellGrid& grid, std::string& out) {
  // After invalidate() the shown grid is 0 by 0, so this holds for any real grid. When it is false
  // the sizes match, and shown_ can be indexed below.
  bool whole = shown_.columns != grid.columns || shown_.rows != grid.rows;
  if (whole) {
    // Nothing known of the terminal's colours either.
    foreground_ = -1;
    background_ = -1;
  }
  // Once set this stays set, so a later full repaint also returns rows to single width.
  for (uint8_t wide : grid.doubleWidth) lineWidths_ = lineWidths_ || wide != 0;
  auto move = [&](int row, int column) {
    out += "\x1b[";
    appendNumber(row + 1, out);
    out += ';';
    appendNumber(column + 1, out);
    out += 'H';
  };
  int cursorRow = -1;
  int cursorColumn = -1;
  for (int row = 0; row < grid.rows; ++row) {
    bool wide = grid.doubleWidth[static_cast<size_t>(row)] != 0;
    bool newWidth = whole ? lineWidths_ : wide != (shown_.doubleWidth[static_cast<size_t>(row)] != 0);
    if (newWidth) {
      // A row that changes width is drawn again whole.
      move(row, 0);
      out += wide ? "\x1b#6" : "\x1b#5";
      cursorRow = row;
      cursorColumn = 0;
    }
    int columns = wide ? grid.columns / 2 : grid.columns;
    for (int column = 0; column < columns; ++column) {
      const Cell& cell = grid.at(column, row);
      if (!whole && !newWidth && shown_.at(column, row) == cell) continue;
      // Writing a cell moves the cursor one column on, so a run of changed cells needs one move. A
      // new row always gets its own, so nothing depends on line wrapping.
      if (row != cursorRow || column != cursorColumn) move(row, column);
      colours(cell, out);
      appendUtf8(cell.character, out);
      cursorRow = row;
      cursorColumn = column + 1;
    }
  }
  shown_ = grid;
}
