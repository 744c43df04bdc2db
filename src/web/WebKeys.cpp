/*
 * Turns a browser key's name and modifiers into the key press the console takes, and sorts out
 * keys that do nothing by themselves. A lookup tries the break name first, then the table of named
 * keys, and last a single character converted to code page 437. What fits none of these gives
 * nothing.
 */
#include "web/WebKeys.h"

#include <array>
#include <cstdint>

#include "frontend/Console.h"
#include "frontend/Cp437.h"

namespace {
// The browser already gives the keypad's navigation names when Num Lock is off.
struct Entry {
  std::string_view name;
  KeyName key;
};
constexpr std::array<Entry, 26> named = {{
    {"Enter", KeyName::enter},
    {"Escape", KeyName::escape},
    {"Backspace", KeyName::backspace},
    {"Tab", KeyName::tab},
    {"ArrowUp", KeyName::up},
    {"ArrowDown", KeyName::down},
    {"ArrowLeft", KeyName::left},
    {"ArrowRight", KeyName::right},
    {"Home", KeyName::home},
    {"End", KeyName::end},
    {"PageUp", KeyName::pageUp},
    {"PageDown", KeyName::pageDown},
    {"Insert", KeyName::insert},
    {"Delete", KeyName::del},
    {"F1", KeyName::f1},
    {"F2", KeyName::f2},
    {"F3", KeyName::f3},
    {"F4", KeyName::f4},
    {"F5", KeyName::f5},
    {"F6", KeyName::f6},
    {"F7", KeyName::f7},
    {"F8", KeyName::f8},
    {"F9", KeyName::f9},
    {"F10", KeyName::f10},
    {"Pause", KeyName::breakKey},
    {"ScrollLock", KeyName::breakKey},
}};
}  // namespace

std::optional<NamedKey> namedWebKey(std::string_view key, WebModifiers modifiers) {
  ShiftState shift{modifiers.ctrl, modifiers.shift, modifiers.alt};
  // Ctrl is set even if the event did not report it, so the press always arrives as Ctrl with the
  // Break key.
  if (key == "Cancel") {
    shift.ctrl = true;
    return NamedKey::named(KeyName::breakKey, shift);
  }
  for (const auto& entry : named)
    if (key == entry.name) return NamedKey::named(entry.key, shift);
  // Only a single UTF-8 character passes: a name missing from the table, such as "F11", is longer
  // than its first byte calls for and is dropped. The empty test must come first, as key[0] is
  // read next.
  if (key.empty() || utf8Length(static_cast<uint8_t>(key[0])) != key.size()) return std::nullopt;
  uint8_t byte = 0;
  if (!utf8ToCp437(key, byte)) return std::nullopt;
  return NamedKey::typed(byte, shift);
}

bool webModifierOnly(std::string_view key) {
  return key == "Control" || key == "Shift" || key == "Alt" || key == "AltGraph" || key == "Meta" ||
         key == "CapsLock" || key == "NumLock" || key == "OS";
}

bool webKeyLeavesEnd(std::string_view key, bool repeat) {
  return Console::keyLeavesEnd(repeat, webModifierOnly(key));
}
