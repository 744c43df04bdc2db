/*
 * Turns fuzz bytes into key presses and works out which lines those keys should produce.
 * Ctrl+Break ends the line and the whole entry, while Enter ends only the line.
 */
#include "EntryModel.h"

PcKeyPress keyFromByte(uint8_t byte) {
  if (byte < 0x80) {
    if (auto key = keyForCharacter(byte)) return *key;
    if (byte == 0x0D) return {{0x0D, 0x1C}, {}};
    if (byte == 0x08) return {{0x08, 0x0E}, {}};
    if (byte == 0x1B) return {{0x1B, 0x01}, {}};
    return {{byte, 0}, {}};
  }
  if (byte < 0xC0) return {{byte, 0}, {}};
  // C0h becomes scan code 3Bh and FFh becomes 7Ah.
  auto scan = static_cast<uint8_t>(byte - 0xC0 + 0x3B);
  return {{0, scan}, {scan == breakScan, false, false}};
}

std::vector<ModelLine> modelLines(const std::vector<PcKeyPress>& keys, size_t lines) {
  std::vector<ModelLine> result;
  ModelLine line;
  for (const auto& scripted : keys) {
    // Tested before each key, so keys after the last wanted line are ignored.
    if (result.size() == lines) return result;
    Key key = scripted.key;
    if (key.character == 0 && key.scan == breakScan && scripted.shift.ctrl) {
      line.end = LineEnd::breakKey;
      result.push_back(line);
      return result;
    }
    uint8_t c = key.character;
    if (c >= 0x20 && c <= 0x7E) {
      // A full line drops further characters but can still be edited or ended.
      if (line.text.size() < 255) line.text += static_cast<char>(c);
    } else if (c == 0x08 || (c == 0 && key.scan == 0x4B)) {
      if (!line.text.empty()) line.text.pop_back();
    } else if (c == 0x1B) {
      line.text.clear();
    } else if (c == 0x0D) {
      line.end = LineEnd::enter;
      result.push_back(line);
      line = ModelLine{};
    }
  }
  // The unfinished line counts too, even when empty, and keeps its default end, keysRanOut.
  if (result.size() < lines) result.push_back(line);
  return result;
}
