#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/KeyScript.h"
#include "frontend/Printable.h"
#include "input/KeyInput.h"
#include "support/ProgramFixture.h"

namespace {
// The keys the program reads, through the keyboard's break rule and the buffer,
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
    EXPECT_EQ(result.run->endReason(), EndReason::closed) << c.name;
  }
}

TEST(ScriptedKeys, OnlyCtrlAloneWithBreakIsTheBreakKey) {
  ProgramRun result;
  auto seen = keysRead("{Ctrl+Shift+Break}{Ctrl+Alt+Break}{F12}{Ctrl+Break}{F11}", result);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2], (Key{0, 0x86}));
  EXPECT_EQ(result.run->endReason(), EndReason::breakKey);
}

TEST(ScriptedKeys, TheStudyIgnoresCtrlShiftBreakAndCtrlAltBreakWhileCounting) {
  // The count typed around them still reads as 36 and the study runs to its again prompt.
  auto result = runStudyWith("3{Ctrl+Shift+Break}6{Ctrl+Alt+Break}{Enter}n");
  EXPECT_EQ(result.run->endReason(), EndReason::orderly);
  auto broken = runStudyWith("3{Ctrl+Break}6{Enter}n");
  EXPECT_EQ(broken.run->endReason(), EndReason::breakKey);
}

// Every fault of a key script, each placed and shown as one printable line.
struct ScriptFault {
  std::string_view text;
  KeyScriptKind kind;
  const char* error;
};
using namespace std::string_view_literals;
const ScriptFault scriptFaults[] = {
    {"αß{Nope}", KeyScriptKind::argument, "--keys: unknown key {Nope} at position 3"},
    // "{{" is one key written with two characters.
    {"{{{Nope}", KeyScriptKind::argument, "--keys: unknown key {Nope} at position 3"},
    {"αß{Enter", KeyScriptKind::argument, "--keys: a '{' at position 3 is not closed (write {{ for a brace)"},
    {"α{Enter}ß\x01", KeyScriptKind::argument,
     "--keys: character code 1 at position 10 cannot be typed; use a named key"},
    {"αßx™", KeyScriptKind::argument, "--keys: a character at position 4 is not in code page 437"},
    {"1\n", KeyScriptKind::argument,
     "--keys: character code 10 at position 2 cannot be typed; use a named key"},
    {"12\n{Enter}\r\nαß{Bad}", KeyScriptKind::file, "--keys-file: unknown key {Bad} at line 3, position 3"},
    {"1{En\nter}", KeyScriptKind::file,
     "--keys-file: a '{' at line 1, position 2 is not closed (write {{ for a brace)"},
    // The whole name, shown safely, however it is made.
    {"{En\0ter}n"sv, KeyScriptKind::file, "--keys-file: unknown key {En\\x00ter} at line 1, position 1"},
    {"x{\x1b[31mRED}", KeyScriptKind::argument, "--keys: unknown key {\\x1b[31mRED} at position 2"},
    {"{\rhello}", KeyScriptKind::argument, "--keys: unknown key {\\rhello} at position 1"},
    {"{}", KeyScriptKind::argument, "--keys: unknown key {} at position 1"},
    {"{aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa}", KeyScriptKind::argument,
     "--keys: unknown key {aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa…} at position 1"},
    // Bytes that are not UTF-8: a stray or missing continuation, an overlong
    // form, a surrogate, a character cut off at the end.
    {"\xff", KeyScriptKind::argument, "--keys: not valid UTF-8 at byte 1"},
    {"ab\xc3(", KeyScriptKind::argument, "--keys: not valid UTF-8 at byte 3"},
    {"\xc0\xaf", KeyScriptKind::argument, "--keys: not valid UTF-8 at byte 1"},
    {"1\xed\xa0\x80", KeyScriptKind::argument, "--keys: not valid UTF-8 at byte 2"},
    {"{F1\x80}", KeyScriptKind::argument, "--keys: not valid UTF-8 at byte 4"},
    {"1\n\xe2\x82", KeyScriptKind::file, "--keys-file: not valid UTF-8 at byte 3 (line 2)"},
    // A byte-order mark leads a file and is no character of it; elsewhere it is one.
    {"\xef\xbb\xbf{Nope}", KeyScriptKind::file, "--keys-file: unknown key {Nope} at line 1, position 1"},
    {"\xef\xbb\xbf"
     "1",
     KeyScriptKind::argument, "--keys: a character at position 1 is not in code page 437"},
    {"1\xef\xbb\xbf", KeyScriptKind::file,
     "--keys-file: a character at line 1, position 2 is not in code page 437"},
    // A carriage return ends a line only before a line feed.
    {"1\r2", KeyScriptKind::file,
     "--keys-file: character code 13 at line 1, position 2 cannot be typed; use a named key"},
    {"1\n2\r", KeyScriptKind::file,
     "--keys-file: character code 13 at line 2, position 2 cannot be typed; use a named key"},
};

TEST(ScriptedKeys, FaultsArePlacedInCharactersNotBytes) {
  for (const auto& c : scriptFaults) {
    auto parsed = parseKeyScript(c.text, c.kind);
    EXPECT_FALSE(parsed) << printable(c.text);
    EXPECT_EQ(parsed.error(), c.error);
  }
  auto keys = parseKeyScript("1\r\n2\n{Enter}\n", KeyScriptKind::file);
  ASSERT_TRUE(keys) << keys.error();
  ASSERT_EQ(keys->size(), 3u);
  EXPECT_EQ((*keys)[1].key, (Key{'2', 0x03}));
  EXPECT_EQ((*keys)[2].key, (Key{0x0D, 0x1C}));
  auto marked = parseKeyScript(
      "\xef\xbb\xbf"
      "3\r\n6{Enter}n",
      KeyScriptKind::file);
  ASSERT_TRUE(marked) << marked.error();
  EXPECT_EQ(marked->size(), 4u);
}

// A script read in pieces, as a file or pipe gives it, reads as the whole
// text does wherever it is cut: the same keys or the same fault.
TEST(ScriptedKeys, PiecesReadAsTheWhole) {
  std::vector<std::pair<std::string_view, KeyScriptKind>> scripts = {
      {"36{Enter}s{{αß☺\r\n{Ctrl+Break}n", KeyScriptKind::file},
      {"\xef\xbb\xbf"
       "12{F1}\n{{{Esc}",
       KeyScriptKind::file},
      {"x™{Enter}", KeyScriptKind::argument},
  };
  for (const auto& c : scriptFaults) scripts.emplace_back(c.text, c.kind);
  for (const auto& [text, kind] : scripts) {
    auto whole = parseKeyScript(text, kind);
    const std::string& wholeError = whole.error();
    // Kept as text, the script types the same keys one by one, then none.
    auto checked = checkKeyScript(std::string(text), kind);
    ASSERT_EQ(static_cast<bool>(checked), static_cast<bool>(whole)) << printable(text);
    EXPECT_EQ(checked.error(), wholeError);
    if (checked) {
      EXPECT_EQ(checked->size(), whole->size());
      for (const auto& key : *whole) {
        auto typed = checked->next();
        ASSERT_TRUE(typed) << printable(text);
        EXPECT_EQ(typed->key, key.key) << printable(text);
        EXPECT_EQ(typed->shift.alt, key.shift.alt) << printable(text);
      }
      EXPECT_FALSE(checked->next()) << printable(text);
    }
    for (size_t piece = 1; piece <= 3; ++piece) {
      for (size_t cut = 0; cut <= text.size(); ++cut) {
        std::vector<PcKeyPress> keys;
        KeyScriptReader reader(kind, &keys);
        bool ok = reader.read(text.substr(0, cut));
        for (size_t at = cut; ok && at < text.size(); at += piece) ok = reader.read(text.substr(at, piece));
        ok = ok && reader.finish();
        std::string label =
            printable(text) + " cut at " + std::to_string(cut) + " in pieces of " + std::to_string(piece);
        ASSERT_EQ(ok, static_cast<bool>(whole)) << label << ": " << reader.error();
        if (!ok) {
          EXPECT_EQ(reader.error(), wholeError) << label;
          continue;
        }
        ASSERT_EQ(keys.size(), whole->size()) << label;
        for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i].key, (*whole)[i].key) << label;
      }
    }
  }
}

// A source that cannot be read says why; one without end stops at the limit,
// and one with a fault stops there, having read no further.
TEST(ScriptedKeys, FileSourcesAreBounded) {
  struct Case {
    std::string pattern;  // repeated without end; empty: the source fails
    size_t limit;
    const char* error;
  };
  const Case cases[] = {
      {"", 1000, "--keys-file: cannot read the source: Input/output error"},
      {"n\n", 1000, "--keys-file: a key script may hold at most 1000 bytes; this one is longer"},
      {"{Enter}", size_t{1} << 20, "--keys-file: a key script may hold at most 1 MiB; this one is longer"},
      {std::string(1, '\0'), 1 << 20,
       "--keys-file: character code 0 at line 1, position 1 cannot be typed; use a named key"},
      {"\xff", 1 << 20, "--keys-file: not valid UTF-8 at byte 1 (line 1)"},
  };
  for (const auto& c : cases) {
    size_t given = 0;
    auto source = [&](char* buffer, size_t size) -> long {
      if (c.pattern.empty()) {
        errno = EIO;
        return -1;
      }
      for (size_t i = 0; i < size; ++i) buffer[i] = c.pattern[(given + i) % c.pattern.size()];
      given += size;
      return static_cast<long>(size);
    };
    auto read = readKeyScript(source, "the source", c.limit);
    EXPECT_FALSE(read) << c.pattern;
    EXPECT_EQ(read.error(), c.error);
    // No more than one piece past the limit or the fault.
    EXPECT_LE(given, c.limit + (size_t{1} << 16)) << c.pattern;
  }
  size_t calls = 0;
  const std::string text =
      "\xef\xbb\xbf"
      "36{Enter}\r\nn";
  auto once = [&](char* buffer, size_t size) -> long {
    if (calls++ > 0) return 0;
    EXPECT_GE(size, text.size());
    text.copy(buffer, text.size());
    return static_cast<long>(text.size());
  };
  auto keys = readKeyScript(once, "the source");
  ASSERT_TRUE(keys) << keys.error();
  EXPECT_EQ(keys->size(), 4u);
}

TEST(Utf8, EachLengthsEdgesEncodeAndDecodeAgain) {
  // The first and last code point of each length, and the one round the
  // surrogates, with the bytes they take.
  const struct {
    char32_t codePoint;
    std::string_view bytes;
  } cases[] = {
      {U'\0', std::string_view("\0", 1)},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xD7FF, "\xED\x9F\xBF"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    std::string out = "x";
    appendUtf8(c.codePoint, out);
    EXPECT_EQ(out.substr(1), c.bytes) << static_cast<uint32_t>(c.codePoint);
    char32_t decoded = 0;
    size_t length = 0;
    ASSERT_TRUE(decodeUtf8(out, 1, decoded, length)) << static_cast<uint32_t>(c.codePoint);
    EXPECT_EQ(decoded, c.codePoint);
    EXPECT_EQ(length, c.bytes.size());
  }
}
