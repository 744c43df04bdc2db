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

// Where a key script comes from: a file may be split into lines, and its
// faults are placed by line and character.
enum class KeyScriptKind { argument, file };

// Parses the --keys text: characters stand for themselves, named keys are in
// braces, "{{" is a brace. On a fault, returns nothing and says why, giving
// the position in characters (not bytes).
std::optional<std::vector<ScriptedKey>> parseKeyScript(std::string_view text, std::string& error,
                                                       KeyScriptKind kind = KeyScriptKind::argument);
