#include "web/WebKeys.h"

#include <array>
#include <cstdint>

#include "frontend/Cp437.h"
#include "frontend/KeyScript.h"

namespace {
std::optional<uint8_t> usScanOf(uint8_t character) {
  auto key = keyForCharacter(character);
  if (!key) return std::nullopt;
  return key->key.scan;
}

// The function keys send a different scan code with each shift, as the
// PC's firmware tables have them.
uint8_t functionKeyScan(int index, ShiftState shift) {
  if (shift.alt) return static_cast<uint8_t>(0x68 + index);
  if (shift.ctrl) return static_cast<uint8_t>(0x5E + index);
  if (shift.shift) return static_cast<uint8_t>(0x54 + index);
  return static_cast<uint8_t>(0x3B + index);
}

// The browser already gives the keypad's navigation names when Num Lock is off.
std::optional<uint8_t> navigationScan(std::string_view key) {
  struct Entry {
    std::string_view name;
    uint8_t scan;
  };
  static constexpr std::array<Entry, 10> table = {{
      {"ArrowUp", 0x48},
      {"ArrowDown", 0x50},
      {"ArrowLeft", 0x4B},
      {"ArrowRight", 0x4D},
      {"Home", 0x47},
      {"End", 0x4F},
      {"PageUp", 0x49},
      {"PageDown", 0x51},
      {"Insert", 0x52},
      {"Delete", 0x53},
  }};
  for (const auto& entry : table)
    if (key == entry.name) return entry.scan;
  return std::nullopt;
}

bool oneCharacter(std::string_view key) {
  return !key.empty() && utf8Length(static_cast<uint8_t>(key[0])) == key.size();
}

std::optional<Key> controlKey(std::string_view key) {
  if (oneCharacter(key) && key.size() == 1) {
    char c = key[0];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z')
      return Key{static_cast<uint8_t>(c - 'a' + 1), *usScanOf(static_cast<uint8_t>(c))};
    if (c == '[') return Key{0x1B, 0x1A};
    if (c == '\\') return Key{0x1C, 0x2B};
    if (c == ']') return Key{0x1D, 0x1B};
  }
  if (key == "Enter") return Key{0x0A, 0x1C};
  if (key == "Backspace") return Key{0x7F, 0x0E};
  return std::nullopt;
}

std::optional<int> functionKeyIndex(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return std::nullopt;
  int number = 0;
  for (char c : key.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > 10) return std::nullopt;
  return number - 1;
}
}  // namespace

std::optional<WebKeyPress> pcKeyForWebKey(std::string_view key, WebModifiers modifiers) {
  ShiftState shift{modifiers.ctrl, modifiers.shift, modifiers.alt};
  if (key == "Pause" || key == "ScrollLock" || key == "Cancel") {
    // Break is Ctrl with Scroll Lock (Pause on later keyboards; browsers
    // call Ctrl+Pause "Cancel"); the keyboard handler decides from the shifts.
    if (key == "Cancel") shift.ctrl = true;
    if (shift.ctrl) return WebKeyPress{{0, 0x46}, shift};
    return std::nullopt;
  }
  if (auto index = functionKeyIndex(key)) return WebKeyPress{{0, functionKeyScan(*index, shift)}, shift};
  if (auto scan = navigationScan(key)) return WebKeyPress{{0, *scan}, shift};
  // Ctrl without Alt gives control codes; Ctrl with Alt is AltGr typing text.
  if (shift.ctrl && !shift.alt) {
    if (auto control = controlKey(key)) return WebKeyPress{*control, shift};
    return std::nullopt;
  }
  if (key == "Enter") return WebKeyPress{{0x0D, 0x1C}, shift};
  if (key == "Backspace") return WebKeyPress{{0x08, 0x0E}, shift};
  if (key == "Escape") return WebKeyPress{{0x1B, 0x01}, shift};
  if (key == "Tab") return WebKeyPress{shift.shift ? Key{0, 0x0F} : Key{0x09, 0x0F}, shift};
  if (!oneCharacter(key)) return std::nullopt;
  uint8_t byte = 0;
  if (!utf8ToCp437(key, byte) || byte < 0x20 || byte == 0x7F) return std::nullopt;
  uint8_t scan = byte < 0x80 ? usScanOf(byte).value_or(0) : 0;
  return WebKeyPress{{byte, scan}, shift};
}
