/*
 * Reads a screen back as text, choosing by mode between two ways. Text modes take the character
 * bytes straight from display memory; graphics modes pack each 8 by 8 cell into a 64-bit number
 * and look it up in a table of font glyphs packed the same way. Both paths give 25 rows with their
 * trailing spaces cut.
 */
#include "frontend/ScreenText.h"

#include <cstdint>
#include <unordered_map>

#include "frontend/Cp437.h"
#include "pc/Font.h"
#include "pc/Render.h"

namespace {
constexpr int rows = 25;

// The top row ends in the highest byte. graphicsLines shifts its pixels in by the same row order,
// and a change to one packing without the other would stop glyphs from matching.
uint64_t glyphBits(const uint8_t (&glyph)[8]) {
  uint64_t bits = 0;
  for (int y = 0; y < 8; ++y) bits = (bits << 8) | glyph[y];
  return bits;
}

// Printable ASCII and the accented letters. The block, shade and line
// characters are left out, and so is the underscore: a bar's cells, or the
// top row of one, would read as them.
const std::unordered_map<uint64_t, uint8_t>& glyphCharacters() {
  static const std::unordered_map<uint64_t, uint8_t> characters = [] {
    std::unordered_map<uint64_t, uint8_t> map;
    // emplace keeps the first entry, so if two characters share a glyph the lower code wins.
    auto add = [&](int first, int last) {
      for (int c = first; c <= last; ++c) map.emplace(glyphBits(cp437Font[c]), static_cast<uint8_t>(c));
    };
    add(0x21, 0x5E);
    add(0x60, 0x7E);
    add(0x80, 0xA8);
    return map;
  }();
  return characters;
}

std::string trimmed(std::string line) {
  // For a line of spaces alone the search gives npos, and npos + 1 wraps to 0, so the whole line
  // is erased.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

std::vector<std::string> textLines(const DisplayPicture& picture) {
  std::vector<std::string> lines;
  lines.reserve(rows);
  for (int row = 0; row < rows; ++row) lines.push_back(trimmed(textRow(picture, row)));
  return lines;
}

std::vector<std::string> graphicsLines(const DisplayPicture& picture) {
  const auto& characters = glyphCharacters();
  std::vector<std::string> lines;
  // 40 cells for 320 pixels, 80 for 640.
  int columns = picture.pixelWidth() / 8;
  for (int row = 0; row < rows; ++row) {
    std::string line;
    for (int column = 0; column < columns; ++column) {
      uint64_t bits = 0;
      int colour = 0;
      bool oneColour = true;
      for (int y = row * 8; y < row * 8 + 8; ++y) {
        for (int x = column * 8; x < column * 8 + 8; ++x) {
          int pixel = pixelColourNumber(picture, x, y);
          bits = (bits << 1) | (pixel != 0 ? 1 : 0);
          // Colour 0 is background and is not compared; one differing lit pixel rules the cell out
          // for good.
          if (pixel != 0 && colour != 0 && pixel != colour) oneColour = false;
          if (pixel != 0) colour = pixel;
        }
      }
      auto found = characters.find(bits);
      line += oneColour && found != characters.end() ? cp437ToUtf8(found->second) : " ";
    }
    lines.push_back(trimmed(line));
  }
  return lines;
}
}  // namespace

// A cell takes two bytes, the character first: in 80 columns, row 2, column 3 is at (2 x 80 + 3) x
// 2 = 326.
std::string textRow(const DisplayPicture& picture, int row) {
  std::string line;
  int columns = picture.columns();
  for (int column = 0; column < columns; ++column)
    line += cp437ToUtf8(picture.memory[static_cast<size_t>((row * columns + column) * 2)]);
  return line;
}

std::vector<std::string> screenLines(const DisplayPicture& picture) {
  return picture.textMode() ? textLines(picture) : graphicsLines(picture);
}
