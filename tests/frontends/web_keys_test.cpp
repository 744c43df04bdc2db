#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "frontend/PcKeyMap.h"
#include "support/KeyText.h"
#include "web/WebKeys.h"

// The page's half of the keys: how it names a browser's KeyboardEvent.key
// for the key map, compiled natively and checked through the map to what
// the PC's buffer gets.
namespace {

constexpr WebModifiers none{};
constexpr WebModifiers ctrl{.ctrl = true};
constexpr WebModifiers ctrlShift{.ctrl = true, .shift = true};
constexpr WebModifiers shift{.shift = true};
constexpr WebModifiers altGr{.ctrl = true, .alt = true};
}  // namespace

TEST(WebKeys, EachBrowserKeyReachesThePcAsItsKey) {
  struct Case {
    const char* key;
    WebModifiers modifiers;
    const char* expected;  // character/scan the PC gets, or "nothing"
  };
  const Case cases[] = {
      {"Backspace", none, "08/0E"},
      {"Backspace", ctrl, "7F/0E"},
      {"Enter", none, "0D/1C"},
      {"Enter", ctrl, "0A/1C"},
      {"Escape", none, "1B/01"},
      {"Tab", none, "09/0F"},
      {"ArrowLeft", none, "00/4B"},
      {"Delete", none, "00/53"},
      {"a", ctrl, "01/1E"},
      {"h", ctrl, "08/23"},  // erases
      {"m", ctrl, "0D/32"},  // ends the line
      {"H", ctrlShift, "08/23"},
      {"[", ctrl, "1B/1A"},
      {"@", altGr, "40/03"},
      {"7", none, "37/08"},
      {"Q", shift, "51/10"},
      {" ", none, "20/39"},
      {"\xC3\xA9", none, "82/00"},        // e acute
      {"\xE2\x82\xAC", none, "nothing"},  // no euro sign in the code page
      {"Cancel", none, "00/46"},          // what browsers call Ctrl+Pause
      {"Pause", ctrl, "00/46"},
      {"ScrollLock", ctrl, "00/46"},
      {"Pause", none, "nothing"},
      {"F1", none, "00/3B"},
      {"F2", shift, "00/55"},
      {"F11", none, "nothing"},  // the browser's full screen
      {"Dead", none, "nothing"},
      {"Unidentified", none, "nothing"},
      {"Shift", shift, "nothing"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pcKeyText(namedWebKey(c.key, c.modifiers)), c.expected)
        << c.key << (c.modifiers.ctrl ? " with Ctrl" : "") << (c.modifiers.alt ? " with Alt" : "");
}

// At the held end a key of its own starts the program again; a lone
// modifier (AltGr pressed on its way to a character, say) or a held key's
// repeat leaves it ended.
TEST(WebKeys, AtTheEndOnlyAKeyOfItsOwnStartsTheProgramAgain) {
  struct Case {
    const char* key;
    bool repeat;
    bool leavesEnd;
  };
  const Case cases[] = {
      {"AltGraph", false, false}, {"Alt", false, false},     {"Control", false, false},
      {"Shift", false, false},    {"Meta", false, false},    {"OS", false, false},
      {"CapsLock", false, false}, {"NumLock", false, false}, {"a", false, true},
      {"Enter", false, true},     {" ", false, true},        {"F1", false, true},
      {"a", true, false},         {"Enter", true, false},    {"\xC3\xA9", false, true},  // e acute
  };
  for (const Case& c : cases)
    EXPECT_EQ(webKeyLeavesEnd(c.key, c.repeat), c.leavesEnd) << c.key << (c.repeat ? " repeated" : "");
}
