#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "frontend/Console.h"
#include "frontend/PcKeyMap.h"
#include "support/KeyText.h"
#include "window/PcKeys.h"

// The window's half of the keys: how it names SDL's key events for the key
// map, checked through the map to what the PC's buffer gets. No window is
// opened; the events are made here as SDL would give them.
namespace {

// A key event as SDL gives it on a US layout: the key's place and the
// symbol it has there.
SDL_Keysym keyDown(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Keysym keysym{};
  keysym.scancode = scancode;
  keysym.sym = sym;
  keysym.mod = mod;
  return keysym;
}
}  // namespace

TEST(WindowKeys, EachKeyDownReachesThePcAsItsKey) {
  struct Case {
    const char* what;
    SDL_Keysym keysym;
    const char* expected;  // character/scan the PC gets, or "nothing"
  };
  const Case cases[] = {
      {"Backspace", keyDown(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), "08/0E"},
      {"Ctrl+Backspace", keyDown(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LCTRL), "7F/0E"},
      {"Enter", keyDown(SDL_SCANCODE_RETURN, SDLK_RETURN), "0D/1C"},
      {"keypad Enter", keyDown(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM), "0D/1C"},
      {"Ctrl+Enter", keyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RCTRL), "0A/1C"},
      {"Esc", keyDown(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), "1B/01"},
      {"Tab", keyDown(SDL_SCANCODE_TAB, SDLK_TAB), "09/0F"},
      {"Left", keyDown(SDL_SCANCODE_LEFT, SDLK_LEFT), "00/4B"},
      {"keypad 4, Num Lock off", keyDown(SDL_SCANCODE_KP_4, SDLK_KP_4), "00/4B"},
      {"keypad 4, Num Lock on: text", keyDown(SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NUM), "nothing"},
      {"Delete", keyDown(SDL_SCANCODE_DELETE, SDLK_DELETE), "00/53"},
      {"Ctrl+A", keyDown(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL), "01/1E"},
      {"Ctrl+H erases", keyDown(SDL_SCANCODE_H, SDLK_h, KMOD_LCTRL), "08/23"},
      {"Ctrl+M ends the line", keyDown(SDL_SCANCODE_M, SDLK_m, KMOD_RCTRL), "0D/32"},
      // The letter is the layout's: Ctrl with the A of a French keyboard.
      {"Ctrl+A where Q is on US", keyDown(SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL), "01/1E"},
      {"Ctrl+Shift+Z", keyDown(SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT), "1A/2C"},
      {"Ctrl+[", keyDown(SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LCTRL), "1B/1A"},
      {"a alone: text", keyDown(SDL_SCANCODE_A, SDLK_a), "nothing"},
      {"AltGr+q: text", keyDown(SDL_SCANCODE_Q, SDLK_q, KMOD_RCTRL | KMOD_RALT), "nothing"},
      {"Ctrl+Pause is Break", keyDown(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL), "00/46"},
      {"Ctrl+Scroll Lock is Break", keyDown(SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, KMOD_RCTRL), "00/46"},
      {"Pause alone", keyDown(SDL_SCANCODE_PAUSE, SDLK_PAUSE), "nothing"},
      {"F1", keyDown(SDL_SCANCODE_F1, SDLK_F1), "00/3B"},
      {"Shift+F2", keyDown(SDL_SCANCODE_F2, SDLK_F2, KMOD_LSHIFT), "00/55"},
      {"F11 is the window's own", keyDown(SDL_SCANCODE_F11, SDLK_F11), "nothing"},
  };
  for (const Case& c : cases) {
    auto named = namedKeyDown(c.keysym);
    EXPECT_EQ(pcKeyText(named), c.expected) << c.what;
    if (named) {
      EXPECT_EQ(named->shift.ctrl, (c.keysym.mod & KMOD_CTRL) != 0) << c.what;
      EXPECT_EQ(named->shift.shift, (c.keysym.mod & KMOD_SHIFT) != 0) << c.what;
      EXPECT_EQ(named->shift.alt, (c.keysym.mod & KMOD_ALT) != 0) << c.what;
    }
  }
}

TEST(WindowKeys, TextArrivesAsItsCharactersUnlessCtrlHeldIt) {
  auto keys = namedText("7Q \xC3\xA9\xE2\x82\xAC", {.shift = true});  // 7, Q, space, e acute, euro
  ASSERT_EQ(keys.size(), 4U);                                         // no euro sign in the code page
  const char* expected[] = {"37/08", "51/10", "20/39", "82/00"};
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(pcKeyText(keys[i]), expected[i]) << i;
    EXPECT_TRUE(keys[i].shift.shift) << i;
  }
  EXPECT_TRUE(textIgnoredWith(KMOD_LCTRL));
  EXPECT_FALSE(textIgnoredWith(KMOD_RCTRL | KMOD_RALT));  // AltGr types text
  EXPECT_FALSE(textIgnoredWith(KMOD_LSHIFT));
}

// At the held error report a key closes the window; a modifier pressed
// alone (AltGr on its own, say, which X gives as Mode_switch) does not.
TEST(WindowKeys, ALoneModifierAtTheHeldEndKeepsTheWindowOpen) {
  struct Case {
    const char* what;
    SDL_Keycode sym;
    bool closes;
  };
  const Case cases[] = {
      {"Mode_switch (a lone AltGr)", SDLK_MODE, false},
      {"right Alt", SDLK_RALT, false},
      {"left Alt", SDLK_LALT, false},
      {"left GUI", SDLK_LGUI, false},
      {"right GUI", SDLK_RGUI, false},
      {"Caps Lock", SDLK_CAPSLOCK, false},
      {"Num Lock", SDLK_NUMLOCKCLEAR, false},
      {"left Ctrl", SDLK_LCTRL, false},
      {"right Ctrl", SDLK_RCTRL, false},
      {"left Shift", SDLK_LSHIFT, false},
      {"right Shift", SDLK_RSHIFT, false},
      {"a", SDLK_a, true},
      {"Return", SDLK_RETURN, true},
      {"Esc", SDLK_ESCAPE, true},
      {"space", SDLK_SPACE, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Console::keyLeavesEnd(false, modifierOnly(c.sym)), c.closes)
        << c.what << (c.closes ? " should close the window" : " should keep the window open");
}
