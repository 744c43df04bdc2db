#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/PcKeyMap.h"
#include "frontend/Result.h"

// The press of a character's key on a US PC keyboard (with Shift where it
// needs it); nothing for a character no key types.
std::optional<PcKeyPress> keyForCharacter(uint8_t character);
// The press for a name such as "Enter", "F1" or "Ctrl+Break".
std::optional<PcKeyPress> keyForName(std::string_view name);

// Where a key script comes from: a file may be split into lines, and its
// faults are placed by line and character.
enum class KeyScriptKind { argument, file };

// The longest key script read: a source without end (a device, a pipe that
// never closes) is refused at this size rather than filling the memory.
constexpr size_t keyScriptLimit = size_t{64} << 20;

// Reads a key script a piece at a time, so that a script from a file is
// checked as it is read and its first fault ends the reading. Characters
// stand for themselves, named keys are in braces, "{{" is a brace; the text
// must be UTF-8 (a file may begin with a byte-order mark, which is skipped).
// Faults give the position in characters, not bytes.
class KeyScriptReader {
 public:
  // The keys go to `keys`; with none they are only checked and counted.
  explicit KeyScriptReader(KeyScriptKind kind, std::vector<PcKeyPress>* keys = nullptr,
                           size_t limit = keyScriptLimit);
  // The next bytes of the script; false at its first fault, then and after.
  bool read(std::string_view bytes);
  // The end of the script; false if it ends inside a character or a key name.
  bool finish();
  [[nodiscard]] size_t count() const { return count_; }
  // Where the keys go from now on (none: only counted).
  void sendKeysTo(std::vector<PcKeyPress>* keys) { keys_ = keys; }
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  bool take(char32_t c);
  bool fail(const std::string& what);
  bool emit(const PcKeyPress& key);
  [[nodiscard]] std::string where(size_t line, size_t column) const;
  [[nodiscard]] std::string notClosed() const;

  KeyScriptKind kind_;
  std::vector<PcKeyPress>* keys_;
  size_t limit_;
  std::string error_;
  size_t count_ = 0;
  size_t bytes_ = 0;  // read so far
  size_t line_ = 1;
  size_t column_ = 1;  // of the next character
  // A UTF-8 character begun in one piece and ended in the next.
  std::string partial_;
  size_t partialAt_ = 0;         // its first byte, from 1
  bool started_ = false;         // a character has been seen (a byte-order mark only leads)
  bool carriageReturn_ = false;  // a CR, a line end if LF follows (files)
  // After a '{': whether the next character is another '{' or a name.
  bool brace_ = false;
  bool inName_ = false;
  size_t braceLine_ = 0;
  size_t braceColumn_ = 0;
  std::string name_;  // its first characters, for a message
  size_t nameCharacters_ = 0;
};

// Parses the whole --keys text (or a file's, by kind); on a fault, says why.
Result<std::vector<PcKeyPress>> parseKeyScript(std::string_view text,
                                               KeyScriptKind kind = KeyScriptKind::argument);

// A checked key script kept as its text, its keys made one at a time as
// they are typed: a long script takes the room of its text and no more.
class CheckedKeyScript {
 public:
  CheckedKeyScript() = default;
  CheckedKeyScript(std::string text, KeyScriptKind kind, size_t count);
  // How many keys it holds.
  [[nodiscard]] size_t size() const { return count_; }
  // The next key; none once all are typed.
  std::optional<PcKeyPress> next();

 private:
  std::string text_;
  size_t at_ = 0;
  size_t count_ = 0;
  KeyScriptReader reader_{KeyScriptKind::argument};
  std::vector<PcKeyPress> pending_;  // made and not yet typed (one at most)
};

// Checks a whole script (the text of --keys); on a fault, says why.
Result<CheckedKeyScript> checkKeyScript(std::string text, KeyScriptKind kind = KeyScriptKind::argument);

// Gives the next bytes of a key script: how many it put in the buffer, 0 at
// the end, or -1 with errno set.
using KeyScriptSource = std::function<long(char* buffer, size_t size)>;

// Reads a whole key script file from `source` (named `name` in messages),
// stopping at the first fault or once it is longer than `limit`. `sizeHint`,
// when known, saves growing the buffer.
Result<CheckedKeyScript> readKeyScript(const KeyScriptSource& source, const std::string& name,
                                       size_t limit = keyScriptLimit, size_t sizeHint = 0);
