/*
 * Translates between code page 437 bytes and Unicode. A byte is looked up in fixed tables; the way
 * back searches a sorted table built on first use from the forward lookup over bytes 1 to 255, so
 * a character changed in the tables changes both ways.
 */
#include "frontend/Cp437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "frontend/Printable.h"

namespace {
constexpr std::array<const char*, 32> low = {" ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙",
                                             "♂", "♀", "♪", "♫", "☼", "►", "◄", "↕", "‼", "¶", "§",
                                             "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};
constexpr std::array<const char*, 128> high = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì",     "Ä", "Å", "É", "æ", "Æ",
    "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ", "á",     "í", "ó", "ú", "ñ", "Ñ",
    "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»", "░", "▒", "▓", "│",     "┤", "╡", "╢", "╖", "╕",
    "╣", "║", "╗", "╝", "╜", "╛", "┐", "└", "┴", "┬", "├", "─", "┼", "╞",     "╟", "╚", "╔", "╩", "╦",
    "╠", "═", "╬", "╧", "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘",     "┌", "█", "▄", "▌", "▐",
    "▀", "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞",     "φ", "ε", "∩", "≡", "±",
    "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00a0"};
constexpr std::string_view printableAscii =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
}  // namespace

std::string_view cp437ToUtf8(uint8_t byte) {
  if (byte < 32) return low[byte];
  if (byte == 0x7F) return "⌂";
  if (byte >= 0x80) return high[byte - 0x80];
  // Bytes 32 to 126 count from the blank: 'A' is 65 and stands at 33. The view points into static
  // text, so it stays valid after the call.
  return printableAscii.substr(byte - 32, 1);
}

bool codePointToCp437(char32_t codePoint, uint8_t& byte) {
  // Sorted by code point once, so a long key script is not a search per character.
  using Entry = std::pair<char32_t, uint8_t>;
  static const std::array<Entry, 255> table = [] {
    std::array<Entry, 255> entries{};
    // Byte 0 is left out because it shows as a blank, like 32, and the blank would then have two
    // entries.
    for (int b = 1; b < 256; ++b) {
      std::string_view text = cp437ToUtf8(static_cast<uint8_t>(b));
      size_t length = 0;
      decodeUtf8(text, 0, entries[static_cast<size_t>(b - 1)].first, length);
      entries[static_cast<size_t>(b - 1)].second = static_cast<uint8_t>(b);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }();
  // Pairs compare by code point, then byte. With 0 below every stored byte, the search lands on
  // the character's own entry: U+00E9 gives 0x82.
  auto found = std::lower_bound(table.begin(), table.end(), Entry{codePoint, 0});
  if (found == table.end() || found->first != codePoint) return false;
  byte = found->second;
  return true;
}
