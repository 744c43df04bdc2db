#pragma once
#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "frontend/PcKeyMap.h"

ShiftState shiftStateOf(Uint16 modifiers);

// The name of a key that types no text: Enter, Esc, arrows, function keys,
// Ctrl+letter, Break. Nothing for keys that arrive as text and for keys the
// PC keyboard does not have.
std::optional<NamedKey> namedKeyDown(const SDL_Keysym& keysym);

// Typed text as the layout gave it: each character as code page 437, with
// the shifts held. Characters outside the code page are dropped.
std::vector<NamedKey> namedText(std::string_view utf8, ShiftState shift);

// Text typed with Ctrl (but not AltGr) held is no text on a PC.
bool textIgnoredWith(Uint16 modifiers);

// A key that only shifts others (Ctrl, Shift, Alt, the locks, the system key).
bool modifierOnly(SDL_Keycode sym);
