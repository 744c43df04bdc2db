/*
 * Makes arbitrary bytes fit to show on one line, and reads and writes single UTF-8 characters.
 * printable and shownValue both walk the text with decodeUtf8, which gives a length of 1 even when
 * it fails, so each step moves on and the walk ends. shownValue finds its cut in the raw text
 * first and only then lets printable write the escapes, so no escape is cut in half.
 */
#include "frontend/Printable.h"

namespace {
void appendByte(std::string& out, unsigned char byte) {
  static constexpr char hex[] = "0123456789abcdef";
  out += "\\x";
  out += hex[byte >> 4];
  out += hex[byte & 15];
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }
}  // namespace

size_t utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// `at` must lie inside the text, as its byte is read before any check. After a failure codePoint
// may hold a half-built value.
bool decodeUtf8(std::string_view text, size_t at, char32_t& codePoint, size_t& length) {
  auto lead = static_cast<unsigned char>(text[at]);
  length = 1;
  codePoint = lead;
  size_t size = utf8SequenceLength(lead);
  if (size == 1) return true;
  if (size == 0 || at + size > text.size()) return false;
  static constexpr char32_t leastOfSize[] = {0, 0, 0x80, 0x800, 0x10000};
  static constexpr unsigned char leadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  codePoint = lead & leadBits[size];
  for (size_t i = 1; i < size; ++i) {
    auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return false;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  // Well-formed bytes can still spell a forbidden value: E0 80 80 gets this far but decodes to 0,
  // below the 0x800 where three-byte forms begin.
  if (codePoint < leastOfSize[size] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return false;
  length = size;
  return true;
}

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    char32_t c = 0;
    size_t length = 1;
    if (!decodeUtf8(text, at, c, length)) {
      appendByte(out, static_cast<unsigned char>(text[at]));
      ++at;
      continue;
    }
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (isControl(c)) {
      // Escaped byte by byte, so U+0085 becomes \xc2\x85.
      for (size_t i = 0; i < length; ++i) appendByte(out, static_cast<unsigned char>(text[at + i]));
    } else {
      // A backslash passes as it is, which keeps a second pass from changing the first one's
      // escapes.
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out;
}

std::string shownValue(std::string_view text, size_t most) {
  size_t characters = 0;
  for (size_t at = 0; at < text.size(); ++characters) {
    // Reached only while text remains, so a value of exactly `most` characters gets no ellipsis. A
    // byte that is not UTF-8 counts as one character.
    if (characters == most) return printable(text.substr(0, at)) + "…";
    char32_t c = 0;
    size_t length = 1;
    decodeUtf8(text, at, c, length);
    at += length;
  }
  return printable(text);
}

void appendUtf8(char32_t codePoint, std::string& out) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    // The lead byte takes the top bits and each later byte six more: U+20AC becomes E2 82 AC.
    out += static_cast<char>(0xc0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3f));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xe0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (codePoint & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (codePoint & 0x3f));
  }
}
