#pragma once
#include <optional>
#include <string_view>

#include "pc/Keyboard.h"

// One press as the PC's keyboard firmware would put it in the buffer.
struct WebKeyPress {
  Key key;
  ShiftState shift;
};

// The modifiers of a browser key event.
struct WebModifiers {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

// The PC key for a browser key event, from its KeyboardEvent.key: characters
// as the user's layout typed them, named keys with their PC codes, Ctrl with
// Pause or Scroll Lock as Break. Nothing for keys a PC keyboard lacks.
std::optional<WebKeyPress> pcKeyForWebKey(std::string_view key, WebModifiers modifiers);
