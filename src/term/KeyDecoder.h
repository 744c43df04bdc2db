#pragma once
#include <string>
#include <string_view>
#include <vector>

// What the terminal sent, decoded: a key (a character or a named key, with
// the modifiers the terminal reported) or a reply to one of our queries.
struct TermInput {
  enum class Kind { character, named, breakKey, quit, reply };
  Kind kind = Kind::character;
  char32_t character = 0;  // Kind::character: the Unicode character
  std::string name;        // Kind::named: "Enter", "F11", "PageUp"...; Kind::reply: the bytes
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  friend bool operator==(const TermInput&, const TermInput&) = default;
};

// Turns the bytes read from a terminal in raw mode into keys. A lone Esc
// cannot be told from the start of a sequence until a moment has passed
// with nothing after it: the caller waits escapeTimeoutMs and then flushes.
class KeyDecoder {
 public:
  static constexpr int escapeTimeoutMs = 40;
  void feed(std::string_view bytes, std::vector<TermInput>& out);
  // Bytes wait for the rest of a sequence, or a string is being dropped
  // until its end or a pause.
  [[nodiscard]] bool pending() const { return !buffer_.empty() || skipping_ == Skipping::string; }
  // Nothing followed in time: what waits is taken as it stands.
  void flush(std::vector<TermInput>& out);

 private:
  // Decodes one input from the front of the buffer; returns the bytes used,
  // 0 when more are needed to decide.
  size_t decode(std::vector<TermInput>& out, bool final);
  // Drops the rest of a sequence too long to keep; returns the bytes used.
  size_t skip();
  enum class Skipping { none, csi, string };
  Skipping skipping_ = Skipping::none;
  std::string buffer_;
};

// A key's name with its modifiers, "Ctrl+F11", "Alt+x", "Break", for messages and tests.
std::string describe(const TermInput& input);
