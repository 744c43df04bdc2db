/*
 * Translates keys into what a PC keyboard delivers: a character code, a scan code and the shifts
 * held. keyNamed finds the key for a written name, and pcKeyFor turns such a key into a press by
 * testing the special cases before the general ones, an order that decides the result. Its helpers
 * read constant tables, so no state is kept between calls. A combination that types nothing gives
 * an empty result.
 */
#include "frontend/PcKeyMap.h"

#include <array>
#include <string_view>

namespace {
// Scan codes of the US layout for the unshifted and shifted characters.
struct Layout {
  char plain;
  char shifted;
  uint8_t scan;
};
// Space stands in both columns of its entry; usKeyOf tests the plain one first, so it reports
// space without Shift.
constexpr std::array<Layout, 48> layout = {{
    {'1', '!', 0x02}, {'2', '@', 0x03},  {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08},  {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D},  {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12},
    {'r', 'R', 0x13}, {'t', 'T', 0x14},  {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19},  {'[', '{', 0x1A}, {']', '}', 0x1B}, {'a', 'A', 0x1E},
    {'s', 'S', 0x1F}, {'d', 'D', 0x20},  {'f', 'F', 0x21}, {'g', 'G', 0x22}, {'h', 'H', 0x23},
    {'j', 'J', 0x24}, {'k', 'K', 0x25},  {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30},  {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34}, {'/', '?', 0x35},  {' ', ' ', 0x39},
}};

// Keys with one code whatever the shifts (the shifts still go with it).
struct Fixed {
  KeyName name;
  Key key;
};
// A zero character marks a key known by its scan code alone. Function keys are not here because
// their scan codes change with the shifts.
constexpr std::array<Fixed, 14> fixed = {{
    {KeyName::enter, {0x0D, 0x1C}},
    {KeyName::escape, {0x1B, 0x01}},
    {KeyName::backspace, {0x08, 0x0E}},
    {KeyName::tab, {0x09, 0x0F}},
    {KeyName::up, {0, 0x48}},
    {KeyName::down, {0, 0x50}},
    {KeyName::left, {0, 0x4B}},
    {KeyName::right, {0, 0x4D}},
    {KeyName::home, {0, 0x47}},
    {KeyName::end, {0, 0x4F}},
    {KeyName::pageUp, {0, 0x49}},
    {KeyName::pageDown, {0, 0x51}},
    {KeyName::insert, {0, 0x52}},
    {KeyName::del, {0, 0x53}},
}};

// The names a key script writes in braces, and a terminal gives its keys.
struct Named {
  const char* name;
  NamedKey key;
};
constexpr ShiftState ctrl{.ctrl = true};
// Names are matched exactly, case included. A name with a shift in it is an entry of its own, so
// "Ctrl+C" is found but "Ctrl+D" is not.
const std::array<Named, 30> names = {{
    {"Enter", NamedKey::named(KeyName::enter)},
    {"Esc", NamedKey::named(KeyName::escape)},
    {"Backspace", NamedKey::named(KeyName::backspace)},
    {"Tab", NamedKey::named(KeyName::tab)},
    {"Left", NamedKey::named(KeyName::left)},
    {"Right", NamedKey::named(KeyName::right)},
    {"Up", NamedKey::named(KeyName::up)},
    {"Down", NamedKey::named(KeyName::down)},
    {"Home", NamedKey::named(KeyName::home)},
    {"End", NamedKey::named(KeyName::end)},
    {"Insert", NamedKey::named(KeyName::insert)},
    {"Delete", NamedKey::named(KeyName::del)},
    {"PageUp", NamedKey::named(KeyName::pageUp)},
    {"PageDown", NamedKey::named(KeyName::pageDown)},
    {"F1", NamedKey::named(KeyName::f1)},
    {"F2", NamedKey::named(KeyName::f2)},
    {"F3", NamedKey::named(KeyName::f3)},
    {"F4", NamedKey::named(KeyName::f4)},
    {"F5", NamedKey::named(KeyName::f5)},
    {"F6", NamedKey::named(KeyName::f6)},
    {"F7", NamedKey::named(KeyName::f7)},
    {"F8", NamedKey::named(KeyName::f8)},
    {"F9", NamedKey::named(KeyName::f9)},
    {"F10", NamedKey::named(KeyName::f10)},
    {"F11", NamedKey::named(KeyName::f11)},
    {"F12", NamedKey::named(KeyName::f12)},
    {"Ctrl+C", NamedKey::typed('c', ctrl)},
    // Only Ctrl alone with Break is the break; with Shift or Alt as well it
    // reaches the buffer as the Break key with those shifts.
    {"Ctrl+Break", NamedKey::named(KeyName::breakKey, ctrl)},
    {"Ctrl+Shift+Break", NamedKey::named(KeyName::breakKey, {.ctrl = true, .shift = true})},
    {"Ctrl+Alt+Break", NamedKey::named(KeyName::breakKey, {.ctrl = true, .alt = true})},
}};

// Relies on the order of KeyName: the keys from up to del must stay together, with no others among
// them.
bool navigation(KeyName name) { return name >= KeyName::up && name <= KeyName::del; }

// F1-F10 and F11-F12 have a scan code for each shift, as the firmware's
// tables have them; Alt wins over Ctrl, Ctrl over Shift.
uint8_t functionKeyScan(KeyName name, ShiftState shift) {
  // F1 to F12 must be consecutive in KeyName. Shift+F5 has index 4 and gives 0x58.
  int index = static_cast<int>(name) - static_cast<int>(KeyName::f1);
  if (index >= 10) {
    // F11 and F12 lie outside the runs of ten and go by pairs: Alt+F12 is 0x8B + 1 = 0x8C.
    int pair = index - 10;
    if (shift.alt) return static_cast<uint8_t>(0x8B + pair);
    if (shift.ctrl) return static_cast<uint8_t>(0x89 + pair);
    if (shift.shift) return static_cast<uint8_t>(0x87 + pair);
    return static_cast<uint8_t>(0x85 + pair);
  }
  if (shift.alt) return static_cast<uint8_t>(0x68 + index);
  if (shift.ctrl) return static_cast<uint8_t>(0x5E + index);
  if (shift.shift) return static_cast<uint8_t>(0x54 + index);
  return static_cast<uint8_t>(0x3B + index);
}

// Ctrl with a letter, [ \ ], Enter or Backspace: the control codes.
std::optional<Key> controlKey(const NamedKey& key) {
  // Ctrl changes the character of Enter and Backspace but not the scan code: 0x0D becomes 0x0A and
  // 0x08 becomes 0x7F.
  if (key.name == KeyName::enter) return Key{0x0A, 0x1C};
  if (key.name == KeyName::backspace) return Key{0x7F, 0x0E};
  if (key.name != KeyName::character) return std::nullopt;
  uint8_t c = key.character;
  // Both cases give the same code, so Ctrl+Shift+C equals Ctrl+C: character 3 with scan code 0x2E.
  if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
  // The lookup can be dereferenced unchecked because the layout table holds all 26 letters;
  // removing one would break this.
  if (c >= 'a' && c <= 'z') return Key{static_cast<uint8_t>(c - 'a' + 1), usKeyOf(c)->scan};
  if (c == '[') return Key{0x1B, 0x1A};
  if (c == '\\') return Key{0x1C, 0x2B};
  if (c == ']') return Key{0x1D, 0x1B};
  // Other characters, digits among them, have no control code here, and pcKeyFor then reports no
  // press.
  return std::nullopt;
}
}  // namespace

std::optional<UsKey> usKeyOf(uint8_t character) {
  // The table's chars are ASCII, so a byte of 0x80 or more matches none of them and yields
  // nothing.
  for (const auto& entry : layout) {
    if (entry.plain == static_cast<char>(character)) return UsKey{entry.scan, false};
    if (entry.shifted == static_cast<char>(character)) return UsKey{entry.scan, true};
  }
  return std::nullopt;
}

std::optional<PcKeyPress> pcKeyFor(const NamedKey& key) {
  ShiftState shift = key.shift;
  if (key.name == KeyName::breakKey) {
    // The keyboard decides from the shifts whether this is the break.
    if (shift.ctrl) return PcKeyPress{{0, breakScan}, shift};
    // Break without Ctrl gives no press, whatever other shifts are held.
    return std::nullopt;
  }
  if (key.name >= KeyName::f1 && key.name <= KeyName::f12)
    return PcKeyPress{{0, functionKeyScan(key.name, shift)}, shift};
  // Must come before the Ctrl test: controlKey knows no arrows, so Ctrl+Left would otherwise be
  // lost. The shifts travel with the press, and the code stays the same.
  if (navigation(key.name)) {
    for (const auto& entry : fixed)
      if (entry.name == key.name) return PcKeyPress{entry.key, shift};
  }
  // With Alt held as well, a key skips the control codes and keeps its own character below. Ctrl
  // with Tab or Escape has no control code and ends here without a press.
  if (shift.ctrl && !shift.alt) {
    if (auto control = controlKey(key)) return PcKeyPress{*control, shift};
    return std::nullopt;
  }
  // Shift+Tab has character 0 and only its scan code tells it from other keys. The test must
  // precede the table, which would give the plain 0x09.
  if (key.name == KeyName::tab && shift.shift) return PcKeyPress{{0, 0x0F}, shift};
  // Enter, Escape, Backspace and plain Tab are what the table still has to answer for here.
  if (key.name != KeyName::character) {
    for (const auto& entry : fixed)
      if (entry.name == key.name) return PcKeyPress{entry.key, shift};
    return std::nullopt;
  }
  uint8_t byte = key.character;
  // Control codes are refused as characters; Enter or Tab must come by name to get its scan code.
  if (byte < 0x20 || byte == 0x7F) return std::nullopt;
  uint8_t scan = 0;
  // Characters from 0x80 up, which the US layout lacks, keep scan code 0. 'A' gives 0x41 with
  // 0x1E; the shifts remain those the caller passed, and no Shift is added for a capital.
  if (byte < 0x80)
    if (auto us = usKeyOf(byte)) scan = us->scan;
  return PcKeyPress{{byte, scan}, shift};
}

std::optional<NamedKey> keyNamed(std::string_view name) {
  for (const auto& entry : names)
    if (name == entry.name) return entry.key;
  return std::nullopt;
}
