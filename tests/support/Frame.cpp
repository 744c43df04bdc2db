/*
 * Paints boxes and font glyphs into an array of colour numbers, 320 to a row, and then compares
 * that array with a display picture pixel by pixel, stopping at the first mismatch.
 */
#include "support/Frame.h"

#include "pc/Font.h"
#include "pc/Render.h"

void Frame::box(int left, int top, int right, int bottom, int colour) {
  // Both ends are inclusive: left 0 to right 7 fills eight columns.
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      pixels[static_cast<size_t>(y * 320 + x)] = static_cast<uint8_t>(colour);
}

void Frame::text(int row, int column, const std::string& bytes, int colour) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The cast keeps bytes from 80h up from becoming negative indexes.
    const uint8_t* glyph = cp437Font[static_cast<uint8_t>(bytes[i])];
    // Columns count from 1, so column 3 starts at x 16.
    int left = 8 * (column - 1 + static_cast<int>(i));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        pixels[static_cast<size_t>((8 * (row - 1) + y) * 320 + left + x)] =
            static_cast<uint8_t>((glyph[y] & (0x80 >> x)) ? colour : 0);
  }
}

std::string Frame::differenceFrom(const DisplayPicture& picture) const {
  if (picture.mode != 4 && picture.mode != 5) return "not a 320 by 200 mode: " + std::to_string(picture.mode);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      int want = pixels[static_cast<size_t>(y * 320 + x)];
      int got = pixelColourNumber(picture, x, y);
      if (want != got)
        return "pixel column " + std::to_string(x) + " row " + std::to_string(y) + ": expected colour " +
               std::to_string(want) + ", found " + std::to_string(got);
    }
  return "";
}
