/*
 * Turns a key script's bytes into key presses, checking the script on the way. Bytes go through
 * read(), which assembles UTF-8 characters across piece boundaries and hands each to take(), a
 * small state machine for braces, names and line ends that ends in emit() or fail(). finish() must
 * follow the last read(), since only it sees a script cut off inside a character, a name or after
 * a CR. Parsing runs the reader twice, first to check and count, then to collect; a checked script
 * keeps its text and runs a second reader over it on demand.
 */
#include "frontend/KeyScript.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "frontend/Cp437.h"
#include "frontend/Printable.h"

namespace {
// Names longer than this are unknown; messages show this much of them.
constexpr size_t nameShown = 32;

std::string describeSize(size_t bytes) {
  // Whole mebibytes are shown as such: 67108864 becomes "64 MiB", while 1000 stays "1000 bytes".
  constexpr size_t mebibyte = size_t{1} << 20;
  if (bytes % mebibyte == 0) return std::to_string(bytes / mebibyte) + " MiB";
  return std::to_string(bytes) + " bytes";
}
}  // namespace

std::optional<PcKeyPress> keyForCharacter(uint8_t character) {
  auto us = usKeyOf(character);
  if (!us) return std::nullopt;
  return pcKeyFor(NamedKey::typed(character, {.shift = us->shifted}));
}

std::optional<PcKeyPress> keyForName(std::string_view name) {
  auto key = keyNamed(name);
  if (!key) return std::nullopt;
  return pcKeyFor(*key);
}

KeyScriptReader::KeyScriptReader(KeyScriptKind kind, std::vector<PcKeyPress>* keys, size_t limit)
    : kind_(kind), keys_(keys), limit_(limit) {}

std::string KeyScriptReader::where(size_t line, size_t column) const {
  if (kind_ == KeyScriptKind::file)
    return "line " + std::to_string(line) + ", position " + std::to_string(column);
  return "position " + std::to_string(column);
}

std::string KeyScriptReader::notClosed() const {
  return "a '{' at " + where(braceLine_, braceColumn_) + " is not closed (write {{ for a brace)";
}

bool KeyScriptReader::fail(const std::string& what) {
  // Only the first fault is kept, and read() and finish() refuse to go on once it is set. The
  // constant false lets callers write "return fail(...)".
  if (error_.empty()) error_ = (kind_ == KeyScriptKind::file ? "--keys-file: " : "--keys: ") + what;
  return false;
}

bool KeyScriptReader::emit(const PcKeyPress& key) {
  ++count_;
  if (keys_ != nullptr) keys_->push_back(key);
  return true;
}

bool KeyScriptReader::read(std::string_view bytes) {
  if (!error_.empty()) return false;
  // bytes_ never passes limit_, so the subtraction cannot wrap. The piece is cut to what still
  // fits and read first, so a fault inside the limit is reported before the length is.
  bool tooLong = bytes.size() > limit_ - bytes_;
  if (tooLong) bytes = bytes.substr(0, limit_ - bytes_);
  auto invalid = [this](size_t at) {
    std::string place = "byte " + std::to_string(at);
    if (kind_ == KeyScriptKind::file) place += " (line " + std::to_string(line_) + ")";
    return fail("not valid UTF-8 at " + place);
  };
  size_t base = bytes_;
  for (size_t at = 0; at < bytes.size();) {
    auto byte = static_cast<unsigned char>(bytes[at]);
    char32_t c = 0;
    size_t length = 0;
    if (!partial_.empty()) {
      // The rest of a character the last piece began.
      if ((byte & 0xC0) != 0x80) return invalid(partialAt_);
      partial_ += bytes[at++];
      // The first byte tells how long the character is; until that many bytes are here, the loop
      // goes on, perhaps into the next read().
      if (partial_.size() < utf8SequenceLength(static_cast<unsigned char>(partial_[0]))) continue;
      if (!decodeUtf8(partial_, 0, c, length)) return invalid(partialAt_);
      partial_.clear();
      if (!take(c)) return false;
      continue;
    }
    size_t need = utf8SequenceLength(byte);
    if (need == 0) return invalid(base + at + 1);
    // The character runs past this piece. The bytes present must already be continuation bytes, so
    // a broken one is refused now; the others wait in partial_. For C3 A9 given one byte at a
    // time, C3 is kept and A9 completes it.
    if (at + need > bytes.size()) {
      for (size_t i = at + 1; i < bytes.size(); ++i)
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) return invalid(base + at + 1);
      partial_ = bytes.substr(at);
      partialAt_ = base + at + 1;
      break;
    }
    if (!decodeUtf8(bytes, at, c, length)) return invalid(base + at + 1);
    if (!take(c)) return false;
    at += length;
  }
  bytes_ += bytes.size();
  if (tooLong) return fail("a key script may hold at most " + describeSize(limit_) + "; this one is longer");
  return true;
}

bool KeyScriptReader::take(char32_t c) {
  bool first = !started_;
  started_ = true;
  // The mark makes no key and leaves column_ at 1, so positions count from the character after it.
  if (first && kind_ == KeyScriptKind::file && c == 0xFEFF) return true;
  // The CR did not advance column_, so a fault here names the CR's own place, not that of the
  // character after it.
  if (carriageReturn_) {
    carriageReturn_ = false;
    if (c == '\n') {
      ++line_;
      column_ = 1;
      return true;
    }
    return fail("character code 13 at " + where(line_, column_) + " cannot be typed; use a named key");
  }
  if (brace_) {
    brace_ = false;
    if (c == '{') {
      ++column_;
      // Dereferenced unchecked: the key map must have a key for '{'.
      return emit(*keyForCharacter('{'));
    }
    // No return here: this same character is already the name's first, or the '}' of an empty
    // name.
    inName_ = true;
  }
  if (inName_) {
    if (c == '\n') return fail(notClosed());
    ++column_;
    if (c == '}') {
      inName_ = false;
      // A name of more than nameShown characters was not stored whole, so it is not looked up: its
      // stored start must not pass for a key.
      auto key = nameCharacters_ <= nameShown ? keyForName(name_) : std::nullopt;
      if (!key)
        return fail("unknown key {" + shownValue(name_, nameShown) + "} at " +
                    where(braceLine_, braceColumn_));
      return emit(*key);
    }
    // The test precedes the increment, so up to 33 characters are stored, one more than is shown;
    // the message can thus tell a cut name from a whole one.
    if (nameCharacters_++ <= nameShown) {
      appendUtf8(c, name_);
    }
    return true;
  }
  if (kind_ == KeyScriptKind::file && c == '\n') {
    ++line_;
    column_ = 1;
    return true;
  }
  if (kind_ == KeyScriptKind::file && c == '\r') {
    carriageReturn_ = true;
    return true;
  }
  if (c == '{') {
    // Whether this is a brace or a name depends on the next character. The place is noted now
    // because a fault may only show much later.
    brace_ = true;
    braceLine_ = line_;
    braceColumn_ = column_++;
    name_.clear();
    nameCharacters_ = 0;
    return true;
  }
  if (c < 0x80) {
    auto key = keyForCharacter(static_cast<uint8_t>(c));
    if (!key)
      return fail("character code " + std::to_string(static_cast<unsigned>(c)) + " at " +
                  where(line_, column_) + " cannot be typed; use a named key");
    ++column_;
    return emit(*key);
  }
  // Beyond ASCII: its code page 437 byte, as Alt and the numeric keypad
  // would type it (no scan code).
  uint8_t cp437 = 0;
  if (!codePointToCp437(c, cp437))
    return fail("a character at " + where(line_, column_) + " is not in code page 437");
  ++column_;
  // Any byte, the control characters' pictures too: that is Alt and the
  // keypad, not a key of the map.
  return emit({{cp437, 0}, {.alt = true}});
}

bool KeyScriptReader::finish() {
  if (!error_.empty()) return false;
  if (!partial_.empty()) {
    std::string place = "byte " + std::to_string(partialAt_);
    if (kind_ == KeyScriptKind::file) place += " (line " + std::to_string(line_) + ")";
    return fail("not valid UTF-8 at " + place);
  }
  if (brace_ || inName_) return fail(notClosed());
  if (carriageReturn_) {
    carriageReturn_ = false;
    return fail("character code 13 at " + where(line_, column_) + " cannot be typed; use a named key");
  }
  return true;
}

Result<std::vector<PcKeyPress>> parseKeyScript(std::string_view text, KeyScriptKind kind) {
  KeyScriptReader checker(kind);
  if (!checker.read(text) || !checker.finish()) return Failure{checker.error()};
  // Checking first gives the count, so the keys take exactly their room.
  std::vector<PcKeyPress> keys;
  keys.reserve(checker.count());
  KeyScriptReader reader(kind, &keys);
  // The same text has just passed with the same kind and limit, so the results need no second
  // look.
  reader.read(text);
  reader.finish();
  return keys;
}

Result<CheckedKeyScript> checkKeyScript(std::string text, KeyScriptKind kind) {
  KeyScriptReader checker(kind);
  if (!checker.read(text) || !checker.finish()) return Failure{checker.error()};
  return CheckedKeyScript(std::move(text), kind, checker.count());
}

CheckedKeyScript::CheckedKeyScript(std::string text, KeyScriptKind kind, size_t count)
    : text_(std::move(text)), count_(count), reader_(kind) {}

std::optional<PcKeyPress> CheckedKeyScript::next() {
  // A byte at a time until the reader makes a key: the text was checked,
  // so it makes one for each key counted.
  reader_.sendKeysTo(&pending_);
  // One byte completes at most one character and so at most one key. Bytes that make none, such as
  // line ends or the start of "{Enter}", just keep the loop going.
  while (pending_.empty() && at_ < text_.size())
    if (!reader_.read(std::string_view(text_).substr(at_++, 1))) return std::nullopt;
  if (pending_.empty()) return std::nullopt;
  PcKeyPress key = pending_.front();
  pending_.erase(pending_.begin());
  return key;
}

Result<CheckedKeyScript> readKeyScript(const KeyScriptSource& source, const std::string& name, size_t limit,
                                       size_t sizeHint) {
  std::string text;
  // A hint above the limit is ignored, so it cannot reserve more than a script may hold.
  if (sizeHint > 0 && sizeHint <= limit) text.reserve(sizeHint);
  KeyScriptReader checker(KeyScriptKind::file, nullptr, limit);
  std::vector<char> buffer(size_t{1} << 16);
  for (;;) {
    long count = source(buffer.data(), buffer.size());
    if (count < 0) {
      // A read interrupted by a signal is tried again; it is not a fault of the file.
      if (errno == EINTR) continue;
      return Failure{"--keys-file: cannot read " + name + ": " + std::strerror(errno)};
    }
    if (count == 0) break;
    std::string_view piece(buffer.data(), static_cast<size_t>(count));
    // Checked before it is appended, so text never grows past the limit.
    if (!checker.read(piece)) return Failure{checker.error()};
    text.append(piece);
  }
  if (!checker.finish()) return Failure{checker.error()};
  return CheckedKeyScript(std::move(text), KeyScriptKind::file, checker.count());
}
