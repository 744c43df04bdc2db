#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The text as one line a terminal or page shows as it is: valid UTF-8 stays,
// while control characters (C0, DEL, C1, the Unicode line and paragraph
// separators) and bytes that are not UTF-8 are written as \n, \r, \t or
// \xNN. Applying it twice changes nothing more.
std::string printable(std::string_view text);

// A value quoted in a message: printable, and cut after `most` characters
// with "…" so a long value cannot bury the message.
std::string shownValue(std::string_view text, size_t most = 40);

// The next UTF-8 character of text from `at`: its code point and length in
// bytes; false (length 1) where the bytes there are not UTF-8 (overlong
// forms, surrogates and values past U+10FFFF included).
bool decodeUtf8(std::string_view text, size_t at, char32_t& codePoint, size_t& length);
// How many bytes the UTF-8 character that begins with `lead` takes (1 to 4),
// or 0 for a byte no character begins with (a continuation byte, C0, C1,
// F5 to FF); the whole character is still to be checked by decodeUtf8.
size_t utf8SequenceLength(unsigned char lead);

// Appends the code point as UTF-8 (one to four bytes).
void appendUtf8(char32_t codePoint, std::string& out);
