#pragma once
#include <array>
#include <string>

#include "pc/Display.h"

// An expected 320 by 200 four-colour frame, drawn from known pixel columns
// and rows, to compare with what the program left on the display.
struct Frame {
  std::array<uint8_t, 320 * 200> pixels{};
  void box(int left, int top, int right, int bottom, int colour);
  void text(int row, int column, const std::string& bytes, int colour = 3);
  // The first differing pixel, or an empty text when they agree.
  [[nodiscard]] std::string differenceFrom(const DisplayPicture& picture) const;
};
