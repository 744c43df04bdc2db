#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/KeyInput.h"
#include "support/ProgramFixture.h"

namespace {
// The keys the program reads, through the keyboard handler and the buffer,
// until the script runs out or the break key ends it.
std::vector<Key> keysRead(const std::string& script, ProgramRun& result) {
  std::vector<Key> seen;
  result = runBody(
      [&] {
        for (;;) seen.push_back(readKey());
      },
      testOptions(script));
  return seen;
}
}  // namespace

TEST(ScriptedKeys, NamedKeysReachTheProgramWithTheirBiosCodes) {
  struct Case {
    const char* name;
    Key key;
  };
  const Case cases[] = {
      {"Insert", {0, 0x52}},
      {"PageUp", {0, 0x49}},
      {"PageDown", {0, 0x51}},
      {"F11", {0, 0x85}},
      {"F12", {0, 0x86}},
      {"Delete", {0, 0x53}},
      {"F10", {0, 0x44}},
      {"Enter", {0x0D, 0x1C}},
      {"Ctrl+C", {0x03, 0x2E}},
      // Break with Shift or Alt as well as Ctrl is an ordinary extended key.
      {"Ctrl+Shift+Break", {0, 0x46}},
      {"Ctrl+Alt+Break", {0, 0x46}},
  };
  for (const auto& c : cases) {
    ProgramRun result;
    auto seen = keysRead(std::string("{") + c.name + "}x", result);
    ASSERT_EQ(seen.size(), 2u) << c.name;
    EXPECT_EQ(seen[0].character, c.key.character) << c.name;
    EXPECT_EQ(seen[0].scan, c.key.scan) << c.name;
    EXPECT_EQ(seen[1], (Key{'x', 0x2D})) << c.name;
    EXPECT_EQ(result.run->endReason, EndReason::closed) << c.name;
  }
}

TEST(ScriptedKeys, OnlyCtrlAloneWithBreakIsTheBreakKey) {
  ProgramRun result;
  auto seen = keysRead("{Ctrl+Shift+Break}{Ctrl+Alt+Break}{F12}{Ctrl+Break}{F11}", result);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2], (Key{0, 0x86}));
  EXPECT_EQ(result.run->endReason, EndReason::breakKey);
}

TEST(ScriptedKeys, TheStudyIgnoresCtrlShiftBreakAndCtrlAltBreakWhileCounting) {
  // The count typed around them still reads as 36 and the study runs to its again prompt.
  auto result = runStudyWith("3{Ctrl+Shift+Break}6{Ctrl+Alt+Break}{Enter}n");
  EXPECT_EQ(result.run->endReason, EndReason::orderly);
  auto broken = runStudyWith("3{Ctrl+Break}6{Enter}n");
  EXPECT_EQ(broken.run->endReason, EndReason::breakKey);
}

TEST(ScriptedKeys, FaultsArePlacedInCharactersNotBytes) {
  struct Case {
    const char* text;
    KeyScriptKind kind;
    const char* error;
  };
  const Case cases[] = {
      {"αß{Nope}", KeyScriptKind::argument, "--keys: unknown key {Nope} at position 3"},
      // "{{" is one key written with two characters.
      {"{{{Nope}", KeyScriptKind::argument, "--keys: unknown key {Nope} at position 3"},
      {"αß{Enter", KeyScriptKind::argument,
       "--keys: a '{' at position 3 is not closed (write {{ for a brace)"},
      {"α{Enter}ß\x01", KeyScriptKind::argument,
       "--keys: character code 1 at position 10 cannot be typed; use a named key"},
      {"αßx™", KeyScriptKind::argument, "--keys: a character at position 4 is not in code page 437"},
      {"1\n", KeyScriptKind::argument,
       "--keys: character code 10 at position 2 cannot be typed; use a named key"},
      {"12\n{Enter}\r\nαß{Bad}", KeyScriptKind::file, "--keys-file: unknown key {Bad} at line 3, position 3"},
      {"1{En\nter}", KeyScriptKind::file,
       "--keys-file: a '{' at line 1, position 2 is not closed (write {{ for a brace)"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parseKeyScript(c.text, error, c.kind)) << c.text;
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  auto keys = parseKeyScript("1\r\n2\n{Enter}\n", error, KeyScriptKind::file);
  ASSERT_TRUE(keys) << error;
  ASSERT_EQ(keys->size(), 3u);
  EXPECT_EQ((*keys)[1].key, (Key{'2', 0x03}));
  EXPECT_EQ((*keys)[2].key, (Key{0x0D, 0x1C}));
}
