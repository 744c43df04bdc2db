#pragma once
#include <optional>
#include <string_view>

#include "frontend/PcKeyMap.h"

// The modifiers of a browser key event.
struct WebModifiers {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

// The PC key a browser key event names, from its KeyboardEvent.key:
// characters as the user's layout typed them, named keys by their PC names,
// Pause or Scroll Lock as the Break key (browsers call Ctrl+Pause "Cancel").
// Nothing for keys a PC keyboard lacks; the key map decides the rest.
std::optional<NamedKey> namedWebKey(std::string_view key, WebModifiers modifiers);

// A key that only shifts others (Ctrl, Shift, Alt, the locks, the system key).
bool webModifierOnly(std::string_view key);

// Whether a key pressed at the held end starts the program again: not a
// held key's repeat, nor a key that only shifts others (AltGr on its way to
// a character of the layout's, say).
bool webKeyLeavesEnd(std::string_view key, bool repeat);
