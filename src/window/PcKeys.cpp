/*
 * Turns SDL's key events and typed text into the NamedKey values that WindowLoop passes to the
 * console. A key press goes through namedKeyDown and text through namedText, both with the shifts
 * from shiftStateOf. The two paths share out the keyboard: textIgnoredWith rejects text typed with
 * Ctrl, whose letters namedKeyDown names, so one stroke is not entered twice.
 */
#include "window/PcKeys.h"

#include <array>

#include "frontend/Cp437.h"
#include "frontend/Printable.h"

ShiftState shiftStateOf(Uint16 modifiers) {
  return {(modifiers & KMOD_CTRL) != 0, (modifiers & KMOD_SHIFT) != 0, (modifiers & KMOD_ALT) != 0};
}

bool textIgnoredWith(Uint16 modifiers) { return (modifiers & KMOD_CTRL) != 0 && (modifiers & KMOD_ALT) == 0; }

bool modifierOnly(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_MODE:
      return true;
    default:
      return false;
  }
}

namespace {
// SDL's keys by the names of the PC's; the keypad's navigation keys count
// with Num Lock off.
struct Entry {
  SDL_Keycode sym;
  // Equal to sym where the keypad has no such key, which keeps Num Lock out of the match.
  SDL_Keycode keypad;
  KeyName name;
};
// The size must match the rows: a missing row would leave a zeroed entry that matches
// SDLK_UNKNOWN.
constexpr std::array<Entry, 14> named = {{
    {SDLK_UP, SDLK_KP_8, KeyName::up},
    {SDLK_DOWN, SDLK_KP_2, KeyName::down},
    {SDLK_LEFT, SDLK_KP_4, KeyName::left},
    {SDLK_RIGHT, SDLK_KP_6, KeyName::right},
    {SDLK_HOME, SDLK_KP_7, KeyName::home},
    {SDLK_END, SDLK_KP_1, KeyName::end},
    {SDLK_PAGEUP, SDLK_KP_9, KeyName::pageUp},
    {SDLK_PAGEDOWN, SDLK_KP_3, KeyName::pageDown},
    {SDLK_INSERT, SDLK_KP_0, KeyName::insert},
    {SDLK_DELETE, SDLK_KP_PERIOD, KeyName::del},
    {SDLK_RETURN, SDLK_KP_ENTER, KeyName::enter},
    {SDLK_BACKSPACE, SDLK_BACKSPACE, KeyName::backspace},
    {SDLK_ESCAPE, SDLK_ESCAPE, KeyName::escape},
    {SDLK_TAB, SDLK_TAB, KeyName::tab},
}};
}  // namespace

// SDLK_F3 becomes f1 + 2, so KeyName must keep f1 to f10 in a row.
std::optional<NamedKey> namedKeyDown(const SDL_Keysym& keysym) {
  ShiftState shift = shiftStateOf(keysym.mod);
  SDL_Keycode sym = keysym.sym;
  if (keysym.scancode == SDL_SCANCODE_PAUSE || keysym.scancode == SDL_SCANCODE_SCROLLLOCK)
    return NamedKey::named(KeyName::breakKey, shift);
  // F11 and F12 are the window's own keys.
  if (sym >= SDLK_F1 && sym <= SDLK_F10)
    return NamedKey::named(static_cast<KeyName>(static_cast<int>(KeyName::f1) + (sym - SDLK_F1)), shift);
  bool numLock = (keysym.mod & KMOD_NUM) != 0;
  for (const auto& entry : named) {
    // Keypad 8 is up with Num Lock off; with it on no entry matches, and the digit is left to the
    // text event. Keypad Enter counts either way.
    bool keypad = entry.keypad != entry.sym && entry.name != KeyName::enter;
    if (sym == entry.sym || (sym == entry.keypad && (!keypad || !numLock)))
      return NamedKey::named(entry.name, shift);
  }
  // With Ctrl (not AltGr) a character key sends no text: it is named here.
  if (shift.ctrl && !shift.alt &&
      ((sym >= SDLK_a && sym <= SDLK_z) || sym == SDLK_LEFTBRACKET || sym == SDLK_BACKSLASH ||
       sym == SDLK_RIGHTBRACKET))
    return NamedKey::typed(static_cast<uint8_t>(sym), shift);
  return std::nullopt;
}

std::vector<NamedKey> namedText(std::string_view utf8, ShiftState shift) {
  std::vector<NamedKey> keys;
  size_t at = 0;
  while (at < utf8.size()) {
    char32_t c = 0;
    // Starts at 1 so that the loop moves on even where decodeUtf8 sets no length.
    size_t length = 1;
    uint8_t byte = 0;
    if (decodeUtf8(utf8, at, c, length) && codePointToCp437(c, byte))
      keys.push_back(NamedKey::typed(byte, shift));
    at += length;
  }
  return keys;
}
