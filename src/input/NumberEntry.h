#pragma once
#include <array>
#include <cstdint>

#include "runtime/RunTimeError.h"
#include "runtime/Text.h"
#include "runtime/Working.h"

// The typed line: at most 255 printable characters.
struct LineBuffer {
  static constexpr size_t capacity = 255;
  std::array<char, capacity> characters{};
  size_t length = 0;
  size_t readPosition = 0;
};

extern LineBuffer lineBuffer;

// Asks with the prompt and "? ", reads one line, returns its first number.
Real inputNumber(const Text& prompt, Site where = {});
void editLine();
