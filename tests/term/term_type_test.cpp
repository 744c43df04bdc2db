// What the terminal front end makes of its environment before it sends a
// byte: multiplexers, xterm's double-width rows, whether the kitty query may
// be sent, and terminals that cannot move their cursor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "term/Capabilities.h"
#include "term/TermType.h"

namespace {
using Variables = std::map<std::string, std::string>;

// Stands in for the process's environment, so a case sees its own variables and nothing of the
// machine running the test. A missing name gives null and an empty value gives "", which keeps
// unset and empty apart. The map is held by reference and the text returned points into it, so it
// must outlive the lookup and stay unchanged.
EnvironmentLookup lookup(const Variables& variables) {
  return [&variables](const char* name) -> const char* {
    auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  };
}

TEST(TermType, MultiplexersAndXtermAreToldFromTheEnvironment) {
  struct Case {
    const char* what;
    Variables variables;
    bool multiplexer;
    bool doubleWidth;
  };
  // Variables are inherited by whatever is started inside a terminal, so XTERM_VERSION alone does
  // not prove an xterm. Double width is expected only where it is set with no sign of a
  // multiplexer and no VTE_VERSION. A multiplexer is expected from TMUX, from STY, or from a TERM
  // beginning with tmux or screen, since sudo may drop the variables.
  const Case cases[] = {
      {"xterm", {{"TERM", "xterm"}, {"XTERM_VERSION", "XTerm(379)"}}, false, true},
      {"xterm with 256 colours", {{"TERM", "xterm-256color"}, {"XTERM_VERSION", "XTerm(379)"}}, false, true},
      {"tmux", {{"TERM", "screen"}, {"TMUX", "/tmp/tmux-0/default,1,0"}}, true, false},
      {"tmux inside xterm",
       {{"TERM", "tmux-256color"}, {"TMUX", "x"}, {"XTERM_VERSION", "XTerm(379)"}},
       true,
       false},
      {"tmux with its variable gone (sudo)", {{"TERM", "tmux-256color"}}, true, false},
      {"GNU screen", {{"TERM", "screen.xterm-256color"}, {"STY", "123.pts-0.host"}}, true, false},
      {"screen's variable alone", {{"TERM", "xterm"}, {"STY", "123.pts-0.host"}}, true, false},
      {"GNOME Terminal started from an xterm",
       {{"TERM", "xterm-256color"}, {"XTERM_VERSION", "XTerm(379)"}, {"VTE_VERSION", "7006"}},
       false,
       false},
      {"kitty", {{"TERM", "xterm-kitty"}, {"KITTY_WINDOW_ID", "1"}}, false, false},
      {"the Linux console", {{"TERM", "linux"}}, false, false},
      {"over SSH from an xterm (no XTERM_VERSION)", {{"TERM", "xterm"}}, false, false},
  };
  for (const auto& c : cases) {
    TerminalKind kind = terminalKindFrom(lookup(c.variables));
    EXPECT_EQ(kind.multiplexer, c.multiplexer) << c.what;
    EXPECT_EQ(kind.doubleWidthLines, c.doubleWidth) << c.what;
  }
}

TEST(TermType, TheKittyQueryGoesOnlyWhereItCannotBeMisread) {
  struct Case {
    const char* what;
    const char* reply;  // the device attributes' answer
    bool multiplexer;
    bool ask;
  };
  // The first number of the reply is the terminal's class. Classes 62, 63 and 65 may be asked, 1
  // and 6 may not, and a multiplexer forbids the query even behind a reply of 62.
  const Case cases[] = {
      {"kitty", "\x1b[?62;c", false, true},
      {"xterm -ti vt340", "\x1b[?63;1;2;3;4;6;9;15;16;22;28c", false, true},
      {"VTE", "\x1b[?65;1;9c", false, true},
      {"the Linux console", "\x1b[?6c", false, false},
      {"tmux and screen", "\x1b[?1;2c", true, false},
      {"a VT220 reply from behind a multiplexer", "\x1b[?62;22c", true, false},
      {"a VT100 with no multiplexer named", "\x1b[?1;2c", false, false},
  };
  for (const auto& c : cases) {
    Capabilities capabilities;
    // A fresh Capabilities for each case keeps one reply's class from reaching the next; readReply
    // must both accept the reply and fill in the class used below.
    EXPECT_TRUE(readReply(c.reply, capabilities)) << c.what;
    TerminalKind kind;
    kind.multiplexer = c.multiplexer;
    EXPECT_EQ(mayAskKitty(kind, capabilities.deviceClass), c.ask) << c.what;
  }
  // Class 0 stands for a terminal that never answered, which must not be asked even with no
  // multiplexer seen.
  TerminalKind none;
  EXPECT_FALSE(mayAskKitty(none, 0)) << "no answer at all";
}

// A compiled terminfo entry (the legacy format) with or without cursor
// addressing among its strings.
std::vector<uint8_t> terminfoEntry(const std::string& names, bool cup) {
  std::vector<uint8_t> bytes;
  // Numbers are 16 bits, low byte first, so -1 becomes FFh FFh, the mark of an absent string.
  auto word = [&](int value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xff));
    bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xff));
  };
  const std::string cupText = "\x1b[%i%p1%d;%p2%dH";
  // Strings are found by position, and cursor addressing is number 10 counting from 0, so 11 is
  // the shortest table that reaches it.
  const int strings = 11;
  // The format's magic number, 11Ah, stored as 1Ah 01h. The five words after it give the sizes and
  // counts of the sections in the order they follow, so the header is 12 bytes.
  word(0432);
  word(static_cast<int>(names.size()) + 1);
  word(1);  // one boolean
  word(1);  // one number
  word(strings);
  word(cup ? static_cast<int>(cupText.size()) + 1 : 0);
  bytes.insert(bytes.end(), names.begin(), names.end());
  bytes.push_back(0);
  bytes.push_back(1);                             // the boolean
  // The names' length decides the padding: 27 bytes of names make 12 + 27 + 1 + 1 = 41, so one
  // zero is added, while 26 make 40 and need none.
  if (bytes.size() % 2 != 0) bytes.push_back(0);  // numbers on an even byte
  word(80);                                       // the number
  // Offset 0 is the start of the string table, where cup's text is the only string.
  for (int i = 0; i < strings; ++i) word(i == 10 && cup ? 0 : -1);
  if (cup) {
    bytes.insert(bytes.end(), cupText.begin(), cupText.end());
    bytes.push_back(0);
  }
  return bytes;
}

TEST(TermType, ATerminalThatCannotMoveItsCursorIsRefused) {
  // The process number keeps test binaries running at once out of each other's entries.
  auto folder = std::filesystem::temp_directory_path() / ("term-type-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "p");
  std::filesystem::create_directories(folder / "6d");  // 'm' in hex, as macOS files them
  auto write = [&](const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the entry is whole on
    // disk before anything reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write(folder / "p" / "printer-like", terminfoEntry("printer-like|a terminal of paper", false));
  write(folder / "p" / "placed", terminfoEntry("placed|a terminal with cup", true));
  write(folder / "6d" / "mac-filed", terminfoEntry("mac-filed|no cup", false));
  // It begins with the right magic number, so its length has to tell it from an entry.
  write(folder / "p" / "padded", {0x1a, 0x01, 0x00});  // too short to be an entry
  write(folder / "p" / "p\x1b[2J", terminfoEntry("p\x1b[2J|raw bytes in its name", false));
  const std::string own = folder.string();
  struct Case {
    const char* what;
    Variables variables;
    const char* error;  // nullptr: accepted
  };
  const std::string pointer = "; dicestudy-headless runs the study without one";
  // A refusal needs evidence: TERM missing, empty or dumb, or an entry that was read and has no
  // cup. Where no usable entry is found the terminal is accepted, so one whose entry is not
  // installed here still works.
  const Case cases[] = {
      {"TERM=dumb", {{"TERM", "dumb"}}, "the terminal (TERM=dumb) cannot move its cursor"},
      {"TERM unset", {}, "TERM is not set, so nothing says the terminal can move its cursor"},
      {"TERM empty", {{"TERM", ""}}, "TERM is not set, so nothing says the terminal can move its cursor"},
      {"an entry without cup, in TERMINFO",
       {{"TERM", "printer-like"}, {"TERMINFO", own}},
       "the terminal (TERM=printer-like) cannot move its cursor"},
      {"an entry without cup, in TERMINFO_DIRS, filed by hex",
       {{"TERM", "mac-filed"}, {"TERMINFO_DIRS", "/nowhere:" + own}},
       "the terminal (TERM=mac-filed) cannot move its cursor"},
      {"an entry with cup", {{"TERM", "placed"}, {"TERMINFO", own}}, nullptr},
      {"no entry at all (kitty's own, not installed)",
       {{"TERM", "xterm-kitty-unknown"}, {"TERMINFO", own}},
       nullptr},
      {"a file that is no entry", {{"TERM", "padded"}, {"TERMINFO", own}}, nullptr},
      {"a name that would leave the folder", {{"TERM", "../p/printer-like"}, {"TERMINFO", own}}, nullptr},
      {"raw bytes in TERM, shown printable",
       {{"TERM", "p\x1b[2J"}, {"TERMINFO", own}},
       "the terminal (TERM=p\\x1b[2J) cannot move its cursor"},
      {"the system's xterm", {{"TERM", "xterm"}}, nullptr},
  };
  for (const auto& c : cases) {
    auto checked = checkCursorAddressing(lookup(c.variables));
    if (c.error == nullptr) {
      EXPECT_TRUE(checked) << c.what << ": " << (checked ? "" : checked.error());
    } else {
      // Stops here if the terminal was accepted, as there would be no error text to compare.
      ASSERT_FALSE(checked) << c.what;
      EXPECT_EQ(checked.error(), c.error + pointer) << c.what;
    }
  }
  // The system's own dumb entry, under another name, is read as one without cup.
  for (const char* system : {"/lib/terminfo/d/dumb", "/usr/share/terminfo/d/dumb"}) {
    if (!std::filesystem::exists(system)) continue;
    // Under the name plain-dumb the refusal can come only from reading the entry, not from knowing
    // the name dumb. A system with neither file passes over this check.
    std::filesystem::copy_file(system, folder / "p" / "plain-dumb");
    Variables copied{{"TERM", "plain-dumb"}, {"TERMINFO", own}};
    EXPECT_FALSE(checkCursorAddressing(lookup(copied))) << system;
    // One copy is enough, and a second would fail because its target already exists.
    break;
  }
  std::filesystem::remove_all(folder);
}
}  // namespace
