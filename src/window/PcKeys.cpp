#include "window/PcKeys.h"

#include <array>

#include "frontend/Cp437.h"
#include "frontend/KeyScript.h"

ShiftState shiftStateOf(Uint16 modifiers) {
  return {(modifiers & KMOD_CTRL) != 0, (modifiers & KMOD_SHIFT) != 0, (modifiers & KMOD_ALT) != 0};
}

bool textIgnoredWith(Uint16 modifiers) { return (modifiers & KMOD_CTRL) != 0 && (modifiers & KMOD_ALT) == 0; }

static std::optional<uint8_t> usScanOf(char character) {
  auto key = keyForCharacter(static_cast<uint8_t>(character));
  if (!key) return std::nullopt;
  return key->key.scan;
}

// The function keys send a different scan code with each shift, as the
// PC's firmware tables have them.
static uint8_t functionKeyScan(int index, ShiftState shift) {
  if (shift.alt) return static_cast<uint8_t>(0x68 + index);
  if (shift.ctrl) return static_cast<uint8_t>(0x5E + index);
  if (shift.shift) return static_cast<uint8_t>(0x54 + index);
  return static_cast<uint8_t>(0x3B + index);
}

// Navigation keys, also what the keypad gives with Num Lock off.
static std::optional<uint8_t> navigationScan(SDL_Keycode sym, bool numLock) {
  struct Entry {
    SDL_Keycode sym;
    SDL_Keycode keypad;
    uint8_t scan;
  };
  static constexpr std::array<Entry, 10> table = {{
      {SDLK_UP, SDLK_KP_8, 0x48},
      {SDLK_DOWN, SDLK_KP_2, 0x50},
      {SDLK_LEFT, SDLK_KP_4, 0x4B},
      {SDLK_RIGHT, SDLK_KP_6, 0x4D},
      {SDLK_HOME, SDLK_KP_7, 0x47},
      {SDLK_END, SDLK_KP_1, 0x4F},
      {SDLK_PAGEUP, SDLK_KP_9, 0x49},
      {SDLK_PAGEDOWN, SDLK_KP_3, 0x51},
      {SDLK_INSERT, SDLK_KP_0, 0x52},
      {SDLK_DELETE, SDLK_KP_PERIOD, 0x53},
  }};
  for (const auto& entry : table)
    if (sym == entry.sym || (!numLock && sym == entry.keypad)) return entry.scan;
  return std::nullopt;
}

static std::optional<Key> controlKey(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) {
    char letter = static_cast<char>(sym);
    return Key{static_cast<uint8_t>(letter - 'a' + 1), *usScanOf(letter)};
  }
  switch (sym) {
    case SDLK_LEFTBRACKET:
      return Key{0x1B, 0x1A};
    case SDLK_BACKSLASH:
      return Key{0x1C, 0x2B};
    case SDLK_RIGHTBRACKET:
      return Key{0x1D, 0x1B};
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key{0x0A, 0x1C};
    case SDLK_BACKSPACE:
      return Key{0x7F, 0x0E};
    default:
      return std::nullopt;
  }
}

std::optional<PcKeyPress> pcKeyForKeyDown(const SDL_Keysym& keysym) {
  ShiftState shift = shiftStateOf(keysym.mod);
  SDL_Keycode sym = keysym.sym;
  if (keysym.scancode == SDL_SCANCODE_PAUSE || keysym.scancode == SDL_SCANCODE_SCROLLLOCK) {
    // Break is Ctrl with Scroll Lock (Pause on later keyboards); the
    // keyboard handler decides, from the shifts, whether it is Break.
    if (shift.ctrl) return PcKeyPress{{0, 0x46}, shift};
    return std::nullopt;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10)
    return PcKeyPress{{0, functionKeyScan(static_cast<int>(sym - SDLK_F1), shift)}, shift};
  if (auto scan = navigationScan(sym, (keysym.mod & KMOD_NUM) != 0)) return PcKeyPress{{0, *scan}, shift};
  if (shift.ctrl && !shift.alt) {
    if (auto key = controlKey(sym)) return PcKeyPress{*key, shift};
    return std::nullopt;
  }
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return PcKeyPress{{0x0D, 0x1C}, shift};
    case SDLK_BACKSPACE:
      return PcKeyPress{{0x08, 0x0E}, shift};
    case SDLK_ESCAPE:
      return PcKeyPress{{0x1B, 0x01}, shift};
    case SDLK_TAB:
      return PcKeyPress{shift.shift ? Key{0, 0x0F} : Key{0x09, 0x0F}, shift};
    default:
      return std::nullopt;
  }
}

std::vector<PcKeyPress> pcKeysForText(std::string_view utf8, ShiftState shift) {
  std::vector<PcKeyPress> keys;
  size_t at = 0;
  while (at < utf8.size()) {
    size_t length = utf8Length(static_cast<uint8_t>(utf8[at]));
    if (at + length > utf8.size()) break;
    uint8_t byte = 0;
    if (utf8ToCp437(utf8.substr(at, length), byte) && byte >= 0x20 && byte != 0x7F) {
      uint8_t scan = 0;
      if (byte < 0x80) scan = usScanOf(static_cast<char>(byte)).value_or(0);
      keys.push_back({{byte, scan}, shift});
    }
    at += length;
  }
  return keys;
}
