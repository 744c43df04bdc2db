#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "frontend/Printable.h"

namespace {
std::string hexOf(const std::string& bytes) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    out += hex[b >> 4];
    out += hex[b & 15];
    out += ' ';
  }
  return out;
}

// The edges of each length, the forms one shorter than they could be, the
// surrogates, the largest code points, and sequences cut short.
TEST(Utf8Decoder, TheDecoderTakesExactlyTheWellFormedSequences) {
  struct Case {
    std::string bytes;
    bool accepted;
    char32_t codePoint;  // when accepted
  };
  const Case cases[] = {
      {std::string(1, '\0'), true, 0},
      {"\x7f", true, 0x7F},
      {"\x80", false, 0},  // a continuation byte alone
      {"\xbf", false, 0},
      {"\xc0\x80", false, 0},  // overlong forms of U+0000 and U+007F
      {"\xc1\xbf", false, 0},
      {"\xc2\x80", true, 0x80},
      {"\xdf\xbf", true, 0x7FF},
      {"\xe0\x80\x80", false, 0},  // overlong three-byte forms
      {"\xe0\x9f\xbf", false, 0},
      {"\xe0\xa0\x80", true, 0x800},
      {"\xed\x9f\xbf", true, 0xD7FF},
      {"\xed\xa0\x80", false, 0},  // surrogates
      {"\xed\xbf\xbf", false, 0},
      {"\xee\x80\x80", true, 0xE000},
      {"\xef\xbf\xbf", true, 0xFFFF},
      {"\xf0\x80\x80\x80", false, 0},  // overlong four-byte forms
      {"\xf0\x8f\xbf\xbf", false, 0},
      {"\xf0\x90\x80\x80", true, 0x10000},
      {"\xf4\x8f\xbf\xbf", true, 0x10FFFF},
      {"\xf4\x90\x80\x80", false, 0},  // past U+10FFFF
      {"\xf5\x80\x80\x80", false, 0},
      {"\xf8\x88\x80\x80\x80", false, 0},  // the old five- and six-byte forms
      {"\xfc\x84\x80\x80\x80\x80", false, 0},
      {"\xfe", false, 0},
      {"\xff", false, 0},
      {"\xc2", false, 0},  // cut short
      {"\xe0\xa0", false, 0},
      {"\xf0\x90\x80", false, 0},
      {"\xc2\x41", false, 0},  // a continuation missing
      {"\xe2\x82\x41", false, 0},
      {"\xf0\x90\xc0\x80", false, 0},
  };
  for (const Case& c : cases) {
    char32_t codePoint = 0xFFFFFFFF;
    size_t length = 0;
    bool accepted = decodeUtf8(c.bytes, 0, codePoint, length);
    EXPECT_EQ(accepted, c.accepted) << hexOf(c.bytes);
    if (accepted) {
      EXPECT_EQ(static_cast<uint32_t>(codePoint), static_cast<uint32_t>(c.codePoint)) << hexOf(c.bytes);
      EXPECT_EQ(length, c.bytes.size()) << hexOf(c.bytes);
      std::string again;
      appendUtf8(codePoint, again);
      EXPECT_EQ(again, c.bytes) << hexOf(c.bytes);
    } else {
      EXPECT_EQ(length, 1U) << hexOf(c.bytes);  // a refusal moves one byte on
    }
    // A lead byte tells the sequence's length only where one may begin.
    auto lead = static_cast<unsigned char>(c.bytes[0]);
    size_t expected = lead < 0x80   ? 1
                      : lead < 0xC2 ? 0
                      : lead < 0xE0 ? 2
                      : lead < 0xF0 ? 3
                      : lead < 0xF5 ? 4
                                    : 0;
    EXPECT_EQ(utf8SequenceLength(lead), expected) << hexOf(c.bytes);
    // A message shows every refused byte escaped and every accepted one as it is.
    if (!accepted && c.bytes.size() == 1) {
      EXPECT_EQ(printable(c.bytes).substr(0, 2), "\\x") << hexOf(c.bytes);
    }
  }
}
}  // namespace
