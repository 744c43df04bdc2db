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
  ShiftState shift;
};
constexpr ShiftState none{};
constexpr ShiftState ctrl{true, false, false};
// Character and scan codes as the BIOS gives them; extended keys have 0.
// Ctrl+Shift+Break and Ctrl+Alt+Break reach the buffer as the Break key with
// those shifts: only Ctrl alone with Break is the break key.
constexpr std::array<Named, 30> named = {{
    {"Enter", 0x0D, 0x1C, none},
    {"Esc", 0x1B, 0x01, none},
    {"Backspace", 0x08, 0x0E, none},
    {"Tab", 0x09, 0x0F, none},
    {"Left", 0, 0x4B, none},
    {"Right", 0, 0x4D, none},
    {"Up", 0, 0x48, none},
    {"Down", 0, 0x50, none},
    {"Home", 0, 0x47, none},
    {"End", 0, 0x4F, none},
    {"Insert", 0, 0x52, none},
    {"Delete", 0, 0x53, none},
    {"PageUp", 0, 0x49, none},
    {"PageDown", 0, 0x51, none},
    {"F1", 0, 0x3B, none},
    {"F2", 0, 0x3C, none},
    {"F3", 0, 0x3D, none},
    {"F4", 0, 0x3E, none},
    {"F5", 0, 0x3F, none},
    {"F6", 0, 0x40, none},
    {"F7", 0, 0x41, none},
    {"F8", 0, 0x42, none},
    {"F9", 0, 0x43, none},
    {"F10", 0, 0x44, none},
    {"F11", 0, 0x85, none},
    {"F12", 0, 0x86, none},
    {"Ctrl+C", 0x03, 0x2E, ctrl},
    {"Ctrl+Break", 0, 0x46, ctrl},
    {"Ctrl+Shift+Break", 0, 0x46, {true, true, false}},
    {"Ctrl+Alt+Break", 0, 0x46, {true, false, true}},
}};

// Where a fault lies, in characters: "position C", or in a file "line L, position C".
std::string where(KeyScriptKind kind, size_t line, size_t column) {
  if (kind == KeyScriptKind::file)
    return "line " + std::to_string(line) + ", position " + std::to_string(column);
  return "position " + std::to_string(column);
}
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
    if (name == entry.name) return ScriptedKey{{entry.character, entry.scan}, entry.shift};
  return std::nullopt;
}

std::optional<std::vector<ScriptedKey>> parseKeyScript(std::string_view text, std::string& error,
                                                       KeyScriptKind kind) {
  const std::string label = kind == KeyScriptKind::file ? "--keys-file: " : "--keys: ";
  std::vector<ScriptedKey> keys;
  size_t at = 0;
  size_t line = 1;
  size_t column = 1;  // of the character at `at`
  while (at < text.size()) {
    char c = text[at];
    if (kind == KeyScriptKind::file && (c == '\n' || (c == '\r' && text.substr(at, 2) == "\r\n"))) {
      at += c == '\r' ? 2 : 1;
      ++line;
      column = 1;
      continue;
    }
    if (c == '{') {
      if (at + 1 < text.size() && text[at + 1] == '{') {
        keys.push_back(*keyForCharacter('{'));
        at += 2;
        column += 2;
        continue;
      }
      size_t close = text.find_first_of("}\n", at);
      if (close == std::string_view::npos || text[close] != '}') {
        error = label + "a '{' at " + where(kind, line, column) + " is not closed (write {{ for a brace)";
        return std::nullopt;
      }
      std::string_view name = text.substr(at + 1, close - at - 1);
      auto key = keyForName(name);
      if (!key) {
        error = label + "unknown key {" + std::string(name) + "} at " + where(kind, line, column);
        return std::nullopt;
      }
      keys.push_back(*key);
      for (; at <= close; ++at)
        if ((static_cast<uint8_t>(text[at]) & 0xC0) != 0x80) ++column;
      continue;
    }
    auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      auto key = keyForCharacter(byte);
      if (!key) {
        error = label + "character code " + std::to_string(byte) + " at " + where(kind, line, column) +
                " cannot be typed; use a named key";
        return std::nullopt;
      }
      keys.push_back(*key);
      ++at;
      ++column;
      continue;
    }
    // A UTF-8 character beyond ASCII: its code page 437 byte, as Alt and the
    // numeric keypad would type it (no scan code).
    size_t length = utf8Length(byte);
    uint8_t cp437 = 0;
    if (at + length > text.size() || !utf8ToCp437(text.substr(at, length), cp437)) {
      error = label + "a character at " + where(kind, line, column) + " is not in code page 437";
      return std::nullopt;
    }
    keys.push_back({{cp437, 0}, {false, false, true}});
    at += length;
    ++column;
  }
  return keys;
}
