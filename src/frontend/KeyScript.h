#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/Keyboard.h"

// One press of a scripted key: what the keyboard sends, with its shifts.
struct ScriptedKey {
  Key key;
  ShiftState shift;
};

// The key of a character on a US PC keyboard (with Shift where it needs it).
std::optional<ScriptedKey> keyForCharacter(uint8_t character);
// The key for a name such as "Enter", "F1" or "Ctrl+Break".
std::optional<ScriptedKey> keyForName(std::string_view name);

// Parses the --keys text: characters stand for themselves, named keys are in
// braces, "{{" is a brace. On a fault, returns nothing and says why.
std::optional<std::vector<ScriptedKey>> parseKeyScript(std::string_view text, std::string& error);
