/*
 * Makes arbitrary bytes readable within one line: a newline becomes \x0A.
 */
#include "FuzzText.h"

#include <cstdio>

std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Unsigned, so that FFh is written as \xFF, without sign extension.
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\' && c != '"') {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out;
}
