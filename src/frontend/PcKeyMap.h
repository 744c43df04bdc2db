#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/Keyboard.h"

// The keys of a PC keyboard that type no character of their own, as a front
// end names them. breakKey is Scroll Lock (Pause on later keyboards), which
// is Break with Ctrl.
enum class KeyName : uint8_t {
  character,  // not a named key: NamedKey::character is typed
  enter,
  escape,
  backspace,
  tab,
  up,
  down,
  left,
  right,
  home,
  end,
  pageUp,
  pageDown,
  insert,
  del,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
  breakKey,
};

// One key as a front end names it: a named key, or a code page 437
// character, with the shifts held down.
struct NamedKey {
  KeyName name = KeyName::character;
  uint8_t character = 0;
  ShiftState shift{};

  static NamedKey named(KeyName name, ShiftState shift = {}) { return {name, 0, shift}; }
  static NamedKey typed(uint8_t character, ShiftState shift = {}) {
    return {KeyName::character, character, shift};
  }
};

// One press as the PC's keyboard firmware puts it in the buffer.
struct PcKeyPress {
  Key key;
  ShiftState shift;
  friend bool operator==(const PcKeyPress& a, const PcKeyPress& b) {
    return a.key == b.key && a.shift.ctrl == b.shift.ctrl && a.shift.shift == b.shift.shift &&
           a.shift.alt == b.shift.alt;
  }
};

// Ctrl+Break, which stops the program.
constexpr PcKeyPress ctrlBreak{{0, breakScan}, {.ctrl = true}};

// The press a PC keyboard makes for a key: its character and scan code as
// the BIOS gives them (extended keys have character 0), with the shifts as
// held. Function keys have a scan code for each shift; Ctrl without Alt
// makes letters, [ \ ] , Enter and Backspace control codes and drops other
// keys (Ctrl with Alt is AltGr, typing text); characters beyond ASCII have
// no scan code, as Alt and the keypad type them. Nothing for what a PC
// keyboard cannot type: Break without Ctrl, control characters, DEL.
std::optional<PcKeyPress> pcKeyFor(const NamedKey& key);

// Where a character is on the US layout: its key's scan code, and whether
// it needs Shift. Nothing for a character no key of it types.
struct UsKey {
  uint8_t scan = 0;
  bool shifted = false;
};
std::optional<UsKey> usKeyOf(uint8_t character);

// A key by the name a key script writes in braces: "Enter", "Esc",
// "Backspace", "Tab", the arrows, "Home", "End", "Insert", "Delete",
// "PageUp", "PageDown", "F1" to "F12", "Ctrl+C", "Ctrl+Break",
// "Ctrl+Shift+Break" and "Ctrl+Alt+Break". Nothing for another name.
std::optional<NamedKey> keyNamed(std::string_view name);
