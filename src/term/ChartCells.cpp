#include "term/ChartCells.h"

#include <chafa.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string_view>

#include "pc/Font.h"

namespace {
int distance(Rgb a, Rgb b) {
  int red = a.red - b.red;
  int green = a.green - b.green;
  int blue = a.blue - b.blue;
  return red * red + green * green + blue * blue;
}

// Characters that are read as text: letters, digits, punctuation and the
// accented letters. Blocks, shades and lines are shapes, better drawn by
// the symbols at the terminal's own resolution.
// Single strokes ('_', '-', '|', '.') are left out too: the edge of a bar
// can look like one.
bool textCharacter(int code) {
  static constexpr std::string_view strokes = "_-|.,'`=:;";
  if (code < 128 && strokes.find(static_cast<char>(code)) != std::string_view::npos) return false;
  return (code >= 33 && code <= 126) || (code >= 128 && code <= 175) || (code >= 224 && code <= 254);
}

// The character an 8 by 8 block shows, if it is one in exactly two colours;
// `ink` and `paper` then hold its colours.
int recognise(const RgbImage& image, int left, int top, Rgb background, Rgb& ink, Rgb& paper) {
  std::array<Rgb, 2> colours{};
  int count = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      Rgb pixel = image.at(left + x, top + y);
      if (count > 0 && pixel == colours[0]) continue;
      if (count > 1 && pixel == colours[1]) continue;
      if (count == 2) return -1;
      colours[count++] = pixel;
    }
  }
  if (count != 2) return -1;
  // The screen's background is the paper where it is one of the two.
  std::array<std::array<Rgb, 2>, 2> orders = {{{colours[1], colours[0]}, {colours[0], colours[1]}}};
  if (colours[0] == background) orders[1] = orders[0];
  if (colours[1] == background) orders[0] = orders[1];
  for (const auto& order : orders) {
    std::array<uint8_t, 8> rows{};
    for (int y = 0; y < 8; ++y) {
      uint8_t bits = 0;
      for (int x = 0; x < 8; ++x)
        if (image.at(left + x, top + y) == order[0]) bits |= static_cast<uint8_t>(0x80 >> x);
      rows[y] = bits;
    }
    for (int code = 0; code < 256; ++code) {
      if (!textCharacter(code)) continue;
      bool same = true;
      for (int y = 0; y < 8 && same; ++y) same = cp437Font[code][y] == rows[y];
      if (same) {
        ink = order[0];
        paper = order[1];
        return code;
      }
    }
  }
  return -1;
}

// The colour most pixels of a rectangle have (the first found on a tie).
Rgb commonColour(const RgbImage& image, int left, int top, int width, int height) {
  std::array<int, 16> counts{};
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) ++counts[nearestPcColour(image.at(x, y))];
  int best = 0;
  for (int colour = 1; colour < 16; ++colour)
    if (counts[colour] > counts[best]) best = colour;
  return pcColour(best);
}

// The colour nearest `colour` among those of the pixels under a cell.
uint8_t nearestPresent(const RgbImage& image, int column, int row, const CellGrid& grid, Rgb colour) {
  int width = image.width / grid.columns;
  int height = image.height / grid.rows;
  int best = -1;
  int bestDistance = 0;
  for (int y = row * height; y < (row + 1) * height; ++y) {
    for (int x = column * width; x < (column + 1) * width; ++x) {
      Rgb pixel = image.at(x, y);
      int d = distance(pixel, colour);
      if (best < 0 || d < bestDistance) {
        best = nearestPcColour(pixel);
        bestDistance = d;
      }
    }
  }
  return static_cast<uint8_t>(best < 0 ? 0 : best);
}

// A character cell of the picture read as text: its character (-1: none)
// and colours.
struct Letter {
  int code = -1;
  Rgb ink{};
  Rgb paper{};
};

// Where the word from `from` ends.
int wordEnd(const std::vector<Letter>& letters, int from) {
  while (from < static_cast<int>(letters.size()) && letters[static_cast<size_t>(from)].code >= 0) ++from;
  return from;
}

// Whether the letters from `from` up to `to` are all digits.
bool number(const std::vector<Letter>& letters, int from, int to) {
  for (int at = from; at < to; ++at) {
    int code = letters[static_cast<size_t>(at)].code;
    if (code < '0' || code > '9') return false;
  }
  return true;
}

// Whether an 8 by 8 block is all one colour.
bool blankBlock(const RgbImage& image, int left, int top, Rgb colour) {
  for (int y = top; y < top + 8; ++y)
    for (int x = left; x < left + 8; ++x)
      if (!(image.at(x, y) == colour)) return false;
  return true;
}

Rgb unpack(gint packed) {
  auto value = static_cast<uint32_t>(packed);
  return {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}
}  // namespace

uint8_t nearestPcColour(Rgb colour) {
  int best = 0;
  int bestDistance = INT_MAX;
  for (int pc = 0; pc < 16; ++pc) {
    int d = distance(colour, pcColour(pc));
    if (d < bestDistance) {
      bestDistance = d;
      best = pc;
    }
  }
  return static_cast<uint8_t>(best);
}

ChartCells::~ChartCells() {
  if (canvas_ != nullptr) chafa_canvas_unref(static_cast<ChafaCanvas*>(canvas_));
}

void ChartCells::symbolCells(const RgbImage& image, CellGrid& grid) {
  if (style_ == SymbolStyle::blocks) {
    int cellWidth = image.width / grid.columns;
    int cellHeight = image.height / grid.rows;
    for (int row = 0; row < grid.rows; ++row) {
      for (int column = 0; column < grid.columns; ++column) {
        // A blank in the colour most of the cell's pixels have: no glyph,
        // so no font can draw it with gaps or overlaps.
        uint8_t colour =
            nearestPcColour(commonColour(image, column * cellWidth, row * cellHeight, cellWidth, cellHeight));
        grid.at(column, row) = Cell{U' ', colour, colour};
      }
    }
    return;
  }
  if (canvas_ == nullptr || canvasWidth_ != grid.columns) {
    if (canvas_ != nullptr) chafa_canvas_unref(static_cast<ChafaCanvas*>(canvas_));
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(
        symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID |
                                              CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SEXTANT));
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, grid.columns, grid.rows);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_symbol_map(config, symbols);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_work_factor(config, 1.0F);
    // The median keeps a cell's colours among the picture's own; the mean
    // would mix a bar's edge with the background into a grey.
    chafa_canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_MEDIAN);
    canvas_ = chafa_canvas_new(config);
    canvasWidth_ = grid.columns;
    chafa_canvas_config_unref(config);
    chafa_symbol_map_unref(symbols);
  }
  auto* canvas = static_cast<ChafaCanvas*>(canvas_);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, reinterpret_cast<const guint8*>(image.pixels.data()),
                               image.width, image.height, image.width * 3);
  for (int row = 0; row < grid.rows; ++row) {
    for (int column = 0; column < grid.columns; ++column) {
      gint fg = 0;
      gint bg = 0;
      chafa_canvas_get_raw_colors_at(canvas, column, row, &fg, &bg);
      char32_t character = chafa_canvas_get_char_at(canvas, column, row);
      // Each of the cell's two colours is the nearest of those its pixels
      // have, never a blend of them.
      uint8_t ink = nearestPresent(image, column, row, grid, fg < 0 ? Rgb{} : unpack(fg));
      uint8_t paper = nearestPresent(image, column, row, grid, bg < 0 ? Rgb{} : unpack(bg));
      // A block whose two colours came out as one is that colour whole.
      if (character == U' ' || ink == paper) {
        character = U' ';
        ink = paper;
      }
      if (character == U'█') {
        character = U' ';
        paper = ink;
      }
      grid.at(column, row) = Cell{character, ink, paper};
    }
  }
}

CellGrid ChartCells::render(const RgbImage& image, int width) {
  CellGrid grid(width, 25, Cell{});
  symbolCells(image, grid);
  int textColumns = image.width / 8;
  int span = std::max(1, grid.columns / textColumns);
  Rgb background = commonColour(image, 0, 0, image.width, image.height);
  std::vector<Letter> letters(static_cast<size_t>(textColumns));
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < textColumns; ++column) {
      Letter& letter = letters[static_cast<size_t>(column)];
      letter.code = recognise(image, column * 8, row * 8, background, letter.ink, letter.paper);
    }
    // Each phrase is written as text, one terminal column a character from
    // where it starts, the rest of its place blank: so a terminal's copy of
    // the screen reads as words rather than one letter every other column.
    int column = 0;
    while (column < textColumns) {
      if (letters[static_cast<size_t>(column)].code < 0) {
        ++column;
        continue;
      }
      const Letter& first = letters[static_cast<size_t>(column)];
      int start = column;
      std::u32string text;
      int end = column;  // after the phrase's last letter
      while (true) {
        int word = end;
        while (end < textColumns && letters[static_cast<size_t>(end)].code >= 0) ++end;
        for (int at = word; at < end; ++at)
          text += cp437Character(static_cast<uint8_t>(letters[static_cast<size_t>(at)].code));
        // A phrase goes on over one blank to the next word, except between
        // two numbers (the sums under the bars keep their places).
        int next = end + 1;
        if (next >= textColumns || letters[static_cast<size_t>(next)].code < 0 ||
            !blankBlock(image, end * 8, row * 8, first.paper))
          break;
        if (number(letters, word, end) && number(letters, next, wordEnd(letters, next))) break;
        text += U' ';
        end = next;
      }
      int left = start * span;
      int right = end * span;
      uint8_t paper = nearestPcColour(first.paper);
      for (int at = left; at < right; ++at) {
        size_t index = static_cast<size_t>(at - left);
        Cell cell{U' ', paper, paper};
        // Each letter in its own colours; the blanks between words plain.
        const Letter* letter = index < text.size() ? &letters[static_cast<size_t>(start) + index] : nullptr;
        if (letter != nullptr && letter->code >= 0)
          cell = Cell{text[index], nearestPcColour(letter->ink), paper};
        grid.at(at, row) = cell;
      }
      column = end;
    }
  }
  return grid;
}
