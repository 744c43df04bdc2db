#include "term/KeyDecoder.h"

#include <array>
#include <cstdio>

#include "frontend/Printable.h"

namespace {
constexpr char escape = '\x1b';

TermInput named(const char* name) {
  TermInput input;
  input.kind = TermInput::Kind::named;
  input.name = name;
  return input;
}

TermInput character(char32_t c) {
  TermInput input;
  input.character = c;
  return input;
}

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8).
void applyModifiers(TermInput& input, int parameter) {
  // 0 (left out) and 1 both mean no modifier. For 6, bits is 5, so Shift and Ctrl are set; Meta is
  // folded into Alt.
  if (parameter < 2) return;
  int bits = parameter - 1;
  input.shift = (bits & 1) != 0;
  input.alt = (bits & (2 | 8)) != 0;
  input.ctrl = (bits & 4) != 0;
}

// The numbers of a CSI sequence's parameters ("1;5" gives 1 and 5); an
// empty one counts as 0.
std::array<int, 4> parameters(std::string_view text) {
  std::array<int, 4> numbers{};
  size_t index = 0;
  for (char c : text) {
    if (c == ';' || c == ':') {
      // A fifth number would fall outside the array, so reading stops there.
      if (++index == numbers.size()) break;
    } else if (c >= '0' && c <= '9') {
      numbers[index] = numbers[index] * 10 + (c - '0');
    }
  }
  return numbers;
}

// Names the key of a CSI sequence that ends in ~, by its first number; a null result makes
// decode() drop the sequence. Home and End each have two numbers, as terminals differ on them.
const char* tildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return "Home";
    case 2:
      return "Insert";
    case 3:
      return "Delete";
    case 4:
    case 8:
      return "End";
    case 5:
      return "PageUp";
    case 6:
      return "PageDown";
    case 11:
      return "F1";
    case 12:
      return "F2";
    case 13:
      return "F3";
    case 14:
      return "F4";
    case 15:
      return "F5";
    case 17:
      return "F6";
    case 18:
      return "F7";
    case 19:
      return "F8";
    case 20:
      return "F9";
    case 21:
      return "F10";
    case 23:
      return "F11";
    case 24:
      return "F12";
    default:
      return nullptr;
  }
}

// Shared by the CSI and SS3 branches; null for a letter that is no key here.
const char* letterKey(char final) {
  switch (final) {
    case 'A':
      return "Up";
    case 'B':
      return "Down";
    case 'C':
      return "Right";
    case 'D':
      return "Left";
    case 'H':
      return "Home";
    case 'F':
      return "End";
    case 'P':
      return "F1";
    case 'Q':
      return "F2";
    case 'R':
      return "F3";
    case 'S':
      return "F4";
    default:
      return nullptr;
  }
}

// A single byte that is a key by itself (not Esc, not UTF-8).
TermInput plainByte(unsigned char byte) {
  // These cases come before the Ctrl range below: Tab, Enter and Backspace share their codes with
  // Ctrl+I, Ctrl+M and Ctrl+H, and would otherwise come out as those letters.
  switch (byte) {
    case 0x03: {
      TermInput input;
      input.kind = TermInput::Kind::breakKey;
      return input;
    }
    case 0x1c: {
      TermInput input;
      input.kind = TermInput::Kind::quit;
      return input;
    }
    case '\r':
    case '\n':
      return named("Enter");
    case 0x7f:
    case 0x08:
      return named("Backspace");
    case '\t':
      return named("Tab");
    default:
      break;
  }
  // 0x18 gives 'a' + 23, which is Ctrl+x.
  if (byte >= 0x01 && byte <= 0x1a) {
    TermInput input = character(static_cast<char32_t>('a' + byte - 1));
    input.ctrl = true;
    return input;
  }
  if (byte < 0x20) {
    // Ctrl+@, Ctrl+], Ctrl+^, Ctrl+_: the punctuation with Ctrl.
    TermInput input = character(static_cast<char32_t>(byte + 0x40));
    input.ctrl = true;
    return input;
  }
  return character(byte);
}

// Replies and unknown sequences are bounded so that a lost terminator
// cannot swallow the keys that follow for ever.
constexpr size_t longestSequence = 256;
}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<TermInput>& out) {
  buffer_.append(bytes);
  while (!buffer_.empty()) {
    if (skipping_ != Skipping::none) {
      size_t used = skip();
      buffer_.erase(0, used);
      if (used == 0 && skipping_ != Skipping::none) break;
      continue;
    }
    size_t used = decode(out, false);
    if (used == 0) break;
    buffer_.erase(0, used);
  }
}

void KeyDecoder::flush(std::vector<TermInput>& out) {
  // A string cut off by a pause ends there: what comes after it is keys.
  if (skipping_ == Skipping::string) {
    skipping_ = Skipping::none;
    buffer_.clear();
  }
  while (!buffer_.empty()) {
    size_t used = decode(out, true);
    buffer_.erase(0, used == 0 ? buffer_.size() : used);
  }
}

size_t KeyDecoder::skip() {
  std::string_view text = buffer_;
  if (skipping_ == Skipping::csi) {
    // Parameter and intermediate bytes go on; a final byte ends it with
    // itself, anything else ends it and is read as what it is.
    for (size_t i = 0; i < text.size(); ++i) {
      auto byte = static_cast<unsigned char>(text[i]);
      if (byte >= 0x20 && byte <= 0x3f) continue;
      skipping_ = Skipping::none;
      return byte >= 0x40 && byte <= 0x7e ? i + 1 : i;
    }
    return text.size();
  }
  // A string: up to BEL or ST; an Esc before anything but a backslash
  // cuts the string short and starts a sequence of its own.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\a') {
      skipping_ = Skipping::none;
      return i + 1;
    }
    if (text[i] != escape) continue;
    if (i + 1 == text.size()) return i;  // the rest of ST may follow
    skipping_ = Skipping::none;
    return text[i + 1] == '\\' ? i + 2 : i;
  }
  return text.size();
}

size_t KeyDecoder::decode(std::vector<TermInput>& out, bool final) {
  std::string_view text = buffer_;
  auto first = static_cast<unsigned char>(text[0]);
  if (first >= 0x80) {
    // A byte that is not UTF-8 is dropped alone, so the keys after it stand.
    if (utf8SequenceLength(first) == 0) return 1;
    if (text.size() < utf8SequenceLength(first) && !final) return 0;
    char32_t c = 0;
    size_t length = 1;
    if (decodeUtf8(text, 0, c, length)) out.push_back(character(c));
    return length;
  }
  if (first != escape) {
    out.push_back(plainByte(first));
    return 1;
  }
  if (text.size() == 1) {
    if (!final) return 0;
    out.push_back(named("Esc"));
    return 1;
  }
  char second = text[1];
  if (second == '[') {
    // CSI: parameter bytes, intermediate bytes, one final byte. The Linux
    // console's F1-F5 are ESC [ [ A to E.
    if (text.size() >= 3 && text[2] == '[') {
      if (text.size() < 4) return final ? text.size() : 0;
      char key = text[3];
      if (key >= 'A' && key <= 'E') {
        static const char* const keys[] = {"F1", "F2", "F3", "F4", "F5"};
        out.push_back(named(keys[key - 'A']));
      }
      return 4;
    }
    size_t end = 2;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x20 &&
           static_cast<unsigned char>(text[end]) <= 0x3f)
      ++end;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x20 &&
           static_cast<unsigned char>(text[end]) <= 0x2f)
      ++end;
    if (end == text.size()) {
      if (!final && text.size() <= longestSequence) return 0;
      // Cut off by a pause, or longer than any key: the rest of it, however
      // long, is dropped as it comes rather than typed.
      skipping_ = Skipping::csi;
      return text.size();
    }
    char last = text[end];
    // A control byte inside the sequence: what came before it is dropped, the
    // byte is read as what it is.
    if (static_cast<unsigned char>(last) < 0x40 || static_cast<unsigned char>(last) > 0x7e) return end;
    std::string_view params = text.substr(2, end - 2);
    size_t used = end + 1;
    // No key is so long: dropped whole, as when it comes in pieces.
    if (used > longestSequence) return used;
    if (last == 'M' && end == 2) {
      // An X10 mouse report: three bytes of button and place follow.
      if (text.size() < used + 3) return final ? text.size() : 0;
      return used + 3;
    }
    if (!params.empty() && (params[0] == '?' || params[0] == '>' || last == 't')) {
      TermInput reply;
      reply.kind = TermInput::Kind::reply;
      reply.name = std::string(text.substr(0, used));
      out.push_back(reply);
      return used;
    }
    auto numbers = parameters(params);
    const char* key = nullptr;
    if (last == '~')
      key = tildeKey(numbers[0]);
    else if (last == 'Z')
      key = "Tab";
    else
      key = letterKey(last);
    if (key == nullptr) return used;  // a key this program has no use for
    TermInput input = named(key);
    if (last == 'Z')
      input.shift = true;
    else
      applyModifiers(input, numbers[1]);
    out.push_back(input);
    return used;
  }
  if (second == 'O') {
    // SS3: the application-mode arrows and F1-F4, some with a modifier digit.
    size_t end = 2;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == text.size()) return final ? text.size() : 0;
    const char* key = letterKey(text[end]);
    if (text[end] == 'M') key = "Enter";
    if (key != nullptr) {
      TermInput input = named(key);
      if (end > 2) applyModifiers(input, text[end - 1] - '0');
      out.push_back(input);
    }
    return end + 1;
  }
  if (second == '_' || second == 'P' || second == ']') {
    // APC, DCS, OSC: replies, ended by ST (ESC \) or BEL.
    for (size_t i = 2; i < text.size(); ++i) {
      bool bell = text[i] == '\a';
      if (text[i] == escape && i + 1 == text.size()) break;  // wait for the byte after it
      bool st = text[i] == escape && text[i + 1] == '\\';
      // An Esc that does not begin ST cuts the string short: it is dropped.
      if (text[i] == escape && !st) return i;
      if (bell || st) {
        size_t used = i + (st ? 2 : 1);
        TermInput reply;
        reply.kind = TermInput::Kind::reply;
        reply.name = std::string(text.substr(0, used));
        out.push_back(reply);
        return used;
      }
    }
    if (final) return text.size();
    if (text.size() <= longestSequence) return 0;
    // Longer than any reply: dropped as it comes up to its end (or a pause).
    skipping_ = Skipping::string;
    return text.back() == escape ? text.size() - 1 : text.size();
  }
  if (second == escape) {
    out.push_back(named("Esc"));
    return 1;
  }
  // Esc before a key is how terminals send Alt with it.
  auto nextByte = static_cast<unsigned char>(second);
  if (nextByte >= 0x80) {
    if (utf8SequenceLength(nextByte) == 0) return 2;
    if (text.size() < utf8SequenceLength(nextByte) + 1 && !final) return 0;
    char32_t c = 0;
    size_t length = 1;
    if (!decodeUtf8(text, 1, c, length)) return 2;
    TermInput input = character(c);
    input.alt = true;
    out.push_back(input);
    return length + 1;
  }
  TermInput input = plainByte(nextByte);
  if (input.kind == TermInput::Kind::character || input.kind == TermInput::Kind::named) input.alt = true;
  out.push_back(input);
  return 2;
}

std::string describe(const TermInput& input) {
  switch (input.kind) {
    case TermInput::Kind::breakKey:
      return "Break";
    case TermInput::Kind::quit:
      return "Quit";
    case TermInput::Kind::reply:
      return "reply";
    default:
      break;
  }
  std::string text;
  if (input.ctrl) text += "Ctrl+";
  if (input.alt) text += "Alt+";
  if (input.shift) text += "Shift+";
  if (input.kind == TermInput::Kind::named) return text + input.name;
  if (input.character < 0x80) return text + static_cast<char>(input.character);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(input.character));
  return text + buffer;
}
