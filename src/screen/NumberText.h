#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/Working.h"

// The text of a printed number, kept without allocation.
struct NumberText {
  std::array<char, 48> characters;  // only the first size are meaningful
  uint8_t size = 0;
  [[nodiscard]] std::string_view view() const { return {characters.data(), size}; }
  [[nodiscard]] size_t length() const { return size; }
  void append(char c) { characters[size++] = c; }
};

// Sign position, digits, one blank; an infinity or NaN is error 6.
NumberText formatNumber(const Working& value);
