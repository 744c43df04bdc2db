#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "frontend/PcKeyMap.h"

// The one key map every front end names its keys through: each row a key
// as a front end names it and the press the PC's keyboard firmware makes.
namespace {
constexpr ShiftState none{};
constexpr ShiftState shift{.shift = true};
constexpr ShiftState ctrl{.ctrl = true};
constexpr ShiftState alt{.alt = true};
constexpr ShiftState altGr{.ctrl = true, .alt = true};
constexpr ShiftState ctrlShift{.ctrl = true, .shift = true};

struct Case {
  const char* what;
  NamedKey key;
  std::optional<Key> press;  // nothing: no key reaches the PC
};

std::string describe(const std::optional<PcKeyPress>& press) {
  if (!press) return "nothing";
  return "character " + std::to_string(press->key.character) + ", scan " + std::to_string(press->key.scan);
}

NamedKey named(KeyName name, ShiftState held = none) { return NamedKey::named(name, held); }
NamedKey typed(char c, ShiftState held = none) { return NamedKey::typed(static_cast<uint8_t>(c), held); }
}  // namespace

TEST(PcKeyMap, EachKeyGivesTheBiosCharacterAndScanCode) {
  const Case cases[] = {
      // Characters with their US key; shifted ones share the key's scan code.
      {"a", typed('a'), Key{'a', 0x1E}},
      {"A", typed('A', shift), Key{'A', 0x1E}},
      {"7", typed('7'), Key{'7', 0x08}},
      {"&", typed('&', shift), Key{'&', 0x08}},
      {"space", typed(' '), Key{' ', 0x39}},
      {"point", typed('.'), Key{'.', 0x34}},
      {"{", typed('{', shift), Key{'{', 0x1A}},
      {"~", typed('~', shift), Key{'~', 0x29}},
      {"Alt+a", typed('a', alt), Key{'a', 0x1E}},
      {"AltGr types text", typed('@', altGr), Key{'@', 0x03}},
      // Beyond ASCII no key of the US layout: Alt and the keypad type it.
      {"e acute", NamedKey::typed(0x82), Key{0x82, 0}},
      {"control character", NamedKey::typed(0x01), std::nullopt},
      {"DEL", NamedKey::typed(0x7F), std::nullopt},
      // Keys with a code of their own.
      {"Enter", named(KeyName::enter), Key{0x0D, 0x1C}},
      {"Esc", named(KeyName::escape), Key{0x1B, 0x01}},
      {"Backspace", named(KeyName::backspace), Key{0x08, 0x0E}},
      {"Tab", named(KeyName::tab), Key{0x09, 0x0F}},
      {"Shift+Tab", named(KeyName::tab, shift), Key{0, 0x0F}},
      {"Up", named(KeyName::up), Key{0, 0x48}},
      {"Down", named(KeyName::down), Key{0, 0x50}},
      {"Left", named(KeyName::left), Key{0, 0x4B}},
      {"Right", named(KeyName::right), Key{0, 0x4D}},
      {"Home", named(KeyName::home), Key{0, 0x47}},
      {"End", named(KeyName::end), Key{0, 0x4F}},
      {"PageUp", named(KeyName::pageUp), Key{0, 0x49}},
      {"PageDown", named(KeyName::pageDown), Key{0, 0x51}},
      {"Insert", named(KeyName::insert), Key{0, 0x52}},
      {"Delete", named(KeyName::del), Key{0, 0x53}},
      {"Ctrl+Left stays Left", named(KeyName::left, ctrl), Key{0, 0x4B}},
      // Ctrl makes control codes of letters, [ \ ], Enter and Backspace.
      {"Ctrl+C", typed('c', ctrl), Key{0x03, 0x2E}},
      {"Ctrl+Shift+Z", typed('Z', ctrlShift), Key{0x1A, 0x2C}},
      {"Ctrl+[", typed('[', ctrl), Key{0x1B, 0x1A}},
      {"Ctrl+\\", typed('\\', ctrl), Key{0x1C, 0x2B}},
      {"Ctrl+]", typed(']', ctrl), Key{0x1D, 0x1B}},
      {"Ctrl+Enter", named(KeyName::enter, ctrl), Key{0x0A, 0x1C}},
      {"Ctrl+Backspace", named(KeyName::backspace, ctrl), Key{0x7F, 0x0E}},
      {"Ctrl+1", typed('1', ctrl), std::nullopt},
      {"Ctrl+Esc", named(KeyName::escape, ctrl), std::nullopt},
      {"Ctrl+Tab", named(KeyName::tab, ctrl), std::nullopt},
      // Function keys: a scan code for each shift, Alt over Ctrl over Shift.
      {"F1", named(KeyName::f1), Key{0, 0x3B}},
      {"F10", named(KeyName::f10), Key{0, 0x44}},
      {"Shift+F1", named(KeyName::f1, shift), Key{0, 0x54}},
      {"Ctrl+F5", named(KeyName::f5, ctrl), Key{0, 0x62}},
      {"Alt+F10", named(KeyName::f10, alt), Key{0, 0x71}},
      {"Ctrl+Alt+F1", named(KeyName::f1, altGr), Key{0, 0x68}},
      {"F11", named(KeyName::f11), Key{0, 0x85}},
      {"F12", named(KeyName::f12), Key{0, 0x86}},
      {"Shift+F11", named(KeyName::f11, shift), Key{0, 0x87}},
      {"Ctrl+F12", named(KeyName::f12, ctrl), Key{0, 0x8A}},
      {"Alt+F12", named(KeyName::f12, alt), Key{0, 0x8C}},
      // Break is Ctrl with Scroll Lock; the keyboard decides from the shifts.
      {"Ctrl+Break", named(KeyName::breakKey, ctrl), Key{0, 0x46}},
      {"Ctrl+Shift+Break", named(KeyName::breakKey, ctrlShift), Key{0, 0x46}},
      {"Scroll Lock alone", named(KeyName::breakKey), std::nullopt},
      {"Shift+Break", named(KeyName::breakKey, shift), std::nullopt},
  };
  for (const Case& c : cases) {
    auto press = pcKeyFor(c.key);
    if (!c.press) {
      EXPECT_FALSE(press) << c.what << " gave " << describe(press);
      continue;
    }
    ASSERT_TRUE(press) << c.what << " gave nothing";
    EXPECT_EQ(press->key, *c.press) << c.what << " gave " << describe(press);
    // The shifts go with the key as they were held.
    EXPECT_EQ(press->shift.ctrl, c.key.shift.ctrl) << c.what;
    EXPECT_EQ(press->shift.shift, c.key.shift.shift) << c.what;
    EXPECT_EQ(press->shift.alt, c.key.shift.alt) << c.what;
  }
}

TEST(PcKeyMap, TheBreakKeyIsCtrlWithItsScanCode) {
  EXPECT_EQ(pcKeyFor(NamedKey::named(KeyName::breakKey, ctrl)), ctrlBreak);
  EXPECT_EQ(ctrlBreak.key.scan, breakScan);
}

// Every character of the US layout has one key, and a character typed with
// its key's shift state comes back as itself on that key.
TEST(PcKeyMap, TheUsLayoutTypesEachPrintableAsciiCharacter) {
  for (int c = 0x20; c < 0x7F; ++c) {
    auto us = usKeyOf(static_cast<uint8_t>(c));
    ASSERT_TRUE(us) << "no key for '" << static_cast<char>(c) << "'";
    auto press = pcKeyFor(NamedKey::typed(static_cast<uint8_t>(c), {.shift = us->shifted}));
    ASSERT_TRUE(press);
    EXPECT_EQ(press->key, (Key{static_cast<uint8_t>(c), us->scan})) << static_cast<char>(c);
  }
  EXPECT_FALSE(usKeyOf(0x7F));
  EXPECT_FALSE(usKeyOf(0x82));
}
