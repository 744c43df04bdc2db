#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The character of a code page 437 byte, as UTF-8 (0 shows as a blank).
std::string_view cp437ToUtf8(uint8_t byte);
// The code page 437 byte (1 to 255) that shows this Unicode character;
// false if there is none.
bool codePointToCp437(char32_t codePoint, uint8_t& byte);
