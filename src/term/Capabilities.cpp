/*
 * Turns the terminal's answers, one reply at a time, and two environment strings into capability
 * settings. Each reply is told apart by its prefix and final letter, and its parameters are split
 * into numbers where needed. An unrecognised reply changes nothing.
 */
#include "term/Capabilities.h"

#include <cstring>

namespace {
std::vector<int> numbers(std::string_view text) {
  std::vector<int> values;
  int value = 0;
  bool any = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      values.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  // The last number has no semicolon after it. This push also means even empty text gives one
  // value, so readReply can take values[0].
  values.push_back(any ? value : 0);
  return values;
}
}  // namespace

bool readReply(const std::string& reply, Capabilities& capabilities) {
  std::string_view text = reply;
  if (text.rfind("\x1b_G", 0) == 0) {
    // The kitty graphics query's answer: "i=31;OK".
    if (text.find("i=31") != std::string_view::npos && text.find(";OK") != std::string_view::npos)
      capabilities.kitty = true;
    return false;
  }
  if (text.rfind("\x1b[6;", 0) == 0 && text.back() == 't') {
    // Drops the two leading bytes and the final letter: "\x1b[6;16;8t" gives 6, 16, 8, so height
    // 16 and width 8.
    auto values = numbers(text.substr(2, text.size() - 3));
    if (values.size() == 3 && values[1] > 0 && values[2] > 0) {
      capabilities.cellHeight = values[1];
      capabilities.cellWidth = values[2];
    }
    return false;
  }
  if (text.rfind("\x1b[?", 0) == 0 && text.back() == 'c') {
    // Attribute 4 is sixel graphics.
    auto values = numbers(text.substr(3, text.size() - 4));
    capabilities.deviceClass = values[0];
    // Starts at 1 because the first value is the class, where a 4 would not mean sixel.
    for (size_t i = 1; i < values.size(); ++i)
      if (values[i] == 4) capabilities.sixel = true;
    return true;
  }
  return false;
}

ColourDepth colourDepthFrom(const char* colorterm, const char* term) {
  if (colorterm != nullptr &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return ColourDepth::direct;
  if (term != nullptr && (std::strstr(term, "direct") != nullptr || std::strstr(term, "kitty") != nullptr))
    return ColourDepth::direct;
  return ColourDepth::ansi16;
}
