#pragma once
#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "pc/Keyboard.h"

// One press as the PC's keyboard firmware would put it in the buffer.
struct PcKeyPress {
  Key key;
  ShiftState shift;
};

ShiftState shiftStateOf(Uint16 modifiers);

// The PC key for a key that types no text: Enter, Esc, arrows, function
// keys, Ctrl+letter, Ctrl+Break. Nothing for keys that arrive as text and
// for keys the PC keyboard does not have.
std::optional<PcKeyPress> pcKeyForKeyDown(const SDL_Keysym& keysym);

// Typed text as the layout gave it: code page 437 bytes, each with the scan
// code of its US key where it has one. Characters outside the code page are
// dropped.
std::vector<PcKeyPress> pcKeysForText(std::string_view utf8, ShiftState shift);

// Text typed with Ctrl (but not AltGr) held is no text on a PC.
bool textIgnoredWith(Uint16 modifiers);
