#include "frontend/KeyScript.h"

#include <array>
#include <cstring>

#include "frontend/Cp437.h"

namespace {
// Scan codes of the US layout for the unshifted and shifted characters.
struct Layout {
  char plain;
  char shifted;
  uint8_t scan;
};
constexpr std::array<Layout, 47> layout = {{
    {'1', '!', 0x02}, {'2', '@', 0x03},  {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08},  {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D},  {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12},
    {'r', 'R', 0x13}, {'t', 'T', 0x14},  {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19},  {'[', '{', 0x1A}, {']', '}', 0x1B}, {'a', 'A', 0x1E},
    {'s', 'S', 0x1F}, {'d', 'D', 0x20},  {'f', 'F', 0x21}, {'g', 'G', 0x22}, {'h', 'H', 0x23},
    {'j', 'J', 0x24}, {'k', 'K', 0x25},  {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30},  {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34}, {'/', '?', 0x35},
}};

struct Named {
  const char* name;
  uint8_t character;
  uint8_t scan;
  bool ctrl;
};
constexpr std::array<Named, 23> named = {{
    {"Enter", 0x0D, 0x1C, false}, {"Esc", 0x1B, 0x01, false},    {"Backspace", 0x08, 0x0E, false},
    {"Tab", 0x09, 0x0F, false},   {"Left", 0, 0x4B, false},      {"Right", 0, 0x4D, false},
    {"Up", 0, 0x48, false},       {"Down", 0, 0x50, false},      {"Home", 0, 0x47, false},
    {"End", 0, 0x4F, false},      {"Delete", 0, 0x53, false},    {"F1", 0, 0x3B, false},
    {"F2", 0, 0x3C, false},       {"F3", 0, 0x3D, false},        {"F4", 0, 0x3E, false},
    {"F5", 0, 0x3F, false},       {"F6", 0, 0x40, false},        {"F7", 0, 0x41, false},
    {"F8", 0, 0x42, false},       {"F9", 0, 0x43, false},        {"F10", 0, 0x44, false},
    {"Ctrl+C", 0x03, 0x2E, true}, {"Ctrl+Break", 0, 0x46, true},
}};
}  // namespace

std::optional<ScriptedKey> keyForCharacter(uint8_t character) {
  if (character == ' ') return ScriptedKey{{' ', 0x39}, {}};
  for (const auto& entry : layout) {
    if (entry.plain == static_cast<char>(character)) return ScriptedKey{{character, entry.scan}, {}};
    if (entry.shifted == static_cast<char>(character))
      return ScriptedKey{{character, entry.scan}, {false, true, false}};
  }
  return std::nullopt;
}

std::optional<ScriptedKey> keyForName(std::string_view name) {
  for (const auto& entry : named)
    if (name == entry.name) return ScriptedKey{{entry.character, entry.scan}, {entry.ctrl, false, false}};
  return std::nullopt;
}

std::optional<std::vector<ScriptedKey>> parseKeyScript(std::string_view text, std::string& error) {
  std::vector<ScriptedKey> keys;
  size_t at = 0;
  while (at < text.size()) {
    char c = text[at];
    if (c == '{') {
      if (at + 1 < text.size() && text[at + 1] == '{') {
        keys.push_back(*keyForCharacter('{'));
        at += 2;
        continue;
      }
      size_t close = text.find('}', at);
      if (close == std::string_view::npos) {
        error =
            "--keys: a '{' at position " + std::to_string(at + 1) + " is not closed (write {{ for a brace)";
        return std::nullopt;
      }
      std::string_view name = text.substr(at + 1, close - at - 1);
      auto key = keyForName(name);
      if (!key) {
        error = "--keys: unknown key {" + std::string(name) + "}";
        return std::nullopt;
      }
      keys.push_back(*key);
      at = close + 1;
      continue;
    }
    auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      auto key = keyForCharacter(byte);
      if (!key) {
        error = "--keys: character code " + std::to_string(byte) + " cannot be typed; use a named key";
        return std::nullopt;
      }
      keys.push_back(*key);
      ++at;
      continue;
    }
    // A UTF-8 character beyond ASCII: its code page 437 byte, as Alt and the
    // numeric keypad would type it (no scan code).
    size_t length = utf8Length(byte);
    uint8_t cp437 = 0;
    if (at + length > text.size() || !utf8ToCp437(text.substr(at, length), cp437)) {
      error = "--keys: a character at position " + std::to_string(at + 1) + " is not in code page 437";
      return std::nullopt;
    }
    keys.push_back({{cp437, 0}, {false, false, true}});
    at += length;
  }
  return keys;
}
