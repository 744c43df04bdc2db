/*
 * Judges the terminal from environment variables and terminfo files alone, without sending it
 * anything. One part tells a multiplexer or a real xterm by the variables they leave; the other
 * looks for the compiled entry of TERM and reads whether it can address the cursor. A terminal is
 * refused only on clear evidence: an entry that is missing, unreadable or malformed lets the
 * search go on, and a search that ends with nothing accepts the terminal. Variables are reached
 * through the lookup passed in, so a caller can supply its own table.
 */
#include "term/TermType.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "frontend/Printable.h"

namespace {
// A null text matches nothing. substr stops at the end of a shorter text, so "xt" is compared
// whole with "xterm" and fails.
bool startsWith(const char* text, std::string_view prefix) {
  return text != nullptr && std::string_view(text).substr(0, prefix.size()) == prefix;
}

// An empty variable counts as not set.
bool set(const char* value) { return value != nullptr && *value != '\0'; }

// The folders terminfo(5) looks in, in its order.
std::vector<std::string> terminfoFolders(const EnvironmentLookup& environment) {
  std::vector<std::string> folders;
  if (const char* own = environment("TERMINFO"); set(own)) folders.emplace_back(own);
  if (const char* home = environment("HOME"); set(home)) folders.push_back(std::string(home) + "/.terminfo");
  const char* system[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  if (const char* list = environment("TERMINFO_DIRS"); set(list)) {
    // Each turn takes one entry up to the next colon. "/a::/b" gives /a, the three system folders,
    // then /b; a trailing colon also leaves an empty last entry.
    std::string_view rest = list;
    while (true) {
      size_t colon = rest.find(':');
      std::string_view folder = rest.substr(0, colon);
      // An empty entry stands for the system's folders.
      if (folder.empty())
        folders.insert(folders.end(), std::begin(system), std::end(system));
      else
        folders.emplace_back(folder);
      // Tested after the entry is added, so the last one, which has no colon behind it, is not
      // lost.
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  // The system folders may now be listed twice, which costs only repeated tries at opening the
  // same paths.
  folders.insert(folders.end(), std::begin(system), std::end(system));
  return folders;
}

std::optional<std::vector<uint8_t>> readSmallFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  // At most 65536 bytes are read and the rest of a longer file is ignored. A read that fails gives
  // a short or empty result, not nothing, and the entry's own size checks deal with that.
  std::vector<uint8_t> bytes(65536);
  size_t size = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  bytes.resize(size);
  return bytes;
}

// Whether a compiled terminfo entry has cursor_address (cup, the eleventh
// string); nothing where the bytes are no terminfo entry.
std::optional<bool> hasCursorAddress(const std::vector<uint8_t>& entry) {
  // Reads a signed 16-bit number, low byte first: bytes fe ff give -2. The caller must make sure
  // that at + 1 lies inside the entry.
  auto word = [&](size_t at) -> int {
    return static_cast<int16_t>(static_cast<uint16_t>(entry[at] | (entry[at + 1] << 8)));
  };
  if (entry.size() < 12) return std::nullopt;
  int magic = word(0);
  if (magic != 0432 && magic != 01036) return std::nullopt;
  // The two accepted formats differ here only in the width of their numbers, which shifts where
  // the strings begin.
  int numberSize = magic == 01036 ? 4 : 2;
  int names = word(2);
  int booleans = word(4);
  int numbers = word(6);
  int strings = word(8);
  // A negative count would become a huge offset once cast to size_t.
  if (names < 0 || booleans < 0 || numbers < 0 || strings < 0) return std::nullopt;
  // Skips the 12-byte header, the names and the booleans. With 20 bytes of names, 5 booleans and
  // 10 two-byte numbers: 37, evened to 38, then 58 for the string offsets, so cup's is at 78.
  size_t at = 12 + static_cast<size_t>(names) + static_cast<size_t>(booleans);
  at += at % 2;  // the numbers start on an even byte
  at += static_cast<size_t>(numbers * numberSize);
  constexpr int cup = 10;
  // A table too short to reach cup is a definite no, unlike a file cut off before the slot, which
  // says nothing.
  if (strings <= cup) return false;
  size_t offset = at + 2 * cup;
  if (offset + 2 > entry.size()) return std::nullopt;
  return word(offset) >= 0;  // -1 absent, -2 cancelled
}
}  // namespace

TerminalKind terminalKindFrom(const EnvironmentLookup& environment) {
  TerminalKind kind;
  const char* term = environment("TERM");
  // TERM is looked at as well because ssh carries it to the remote host, while TMUX and STY
  // normally stay behind.
  kind.multiplexer = set(environment("TMUX")) || set(environment("STY")) || startsWith(term, "screen") ||
                     startsWith(term, "tmux");
  // XTERM_VERSION is inherited by every terminal started from an xterm: the
  // others' own marks say it is not the one drawing.
  bool another = set(environment("VTE_VERSION")) || set(environment("KONSOLE_VERSION")) ||
                 set(environment("KITTY_WINDOW_ID")) || set(environment("TERM_PROGRAM")) ||
                 set(environment("WT_SESSION"));
  kind.doubleWidthLines =
      !kind.multiplexer && !another && set(environment("XTERM_VERSION")) && startsWith(term, "xterm");
  return kind;
}

bool mayAskKitty(const TerminalKind& kind, int deviceClass) { return !kind.multiplexer && deviceClass >= 62; }

Result<void> checkCursorAddressing(const EnvironmentLookup& environment) {
  const std::string pointer = "; dicestudy-headless runs the study without one";
  const char* term = environment("TERM");
  if (!set(term))
    return Failure{"TERM is not set, so nothing says the terminal can move its cursor" + pointer};
  std::string name = term;
  std::string shown = "the terminal (TERM=" + shownValue(name) + ") cannot move its cursor" + pointer;
  if (name == "dumb") return Failure{shown};
  // A name that could leave the folder is no entry's.
  if (name.find('/') != std::string::npos || name == "." || name == "..") return {};
  // Room for two digits and the closing zero. The cast keeps a byte above 127 from being
  // sign-extended and printed as ffffff.. instead. For "xterm" the two folders tried are x and 78.
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  for (const auto& folder : terminfoFolders(environment)) {
    // Entries are filed under their first letter, or its code in hex.
    for (const std::string& letter : {std::string(1, name[0]), std::string(hex)}) {
      std::string path = folder;
      path.append("/").append(letter).append("/").append(name);
      auto entry = readSmallFile(path);
      if (!entry) continue;
      auto addressable = hasCursorAddress(*entry);
      // Bytes that are no entry do not end the search. The first one that can be read decides,
      // whatever later folders hold.
      if (!addressable) continue;
      if (!*addressable) return Failure{shown};
      return {};
    }
  }
  return {};
}
