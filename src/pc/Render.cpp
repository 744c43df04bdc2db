/*
 * Turns video memory into an RGB image without changing the picture. renderPicture picks the path
 * by mode: text cells are drawn from font glyphs, while graphics pixels are unpacked from their
 * bytes and looked up as colours. Both end in pcColour, which maps a 4-bit colour number to RGB.
 */
#include "pc/Render.h"

#include "pc/Font.h"

Rgb pcColour(int colour) {
  colour &= 15;
  // Colour 6 is brown; the general rule below would give a dark yellow of 170, 170, 0.
  if (colour == 6) return {170, 85, 0};
  // Bits 4, 2 and 1 switch red, green and blue on at 170, and bit 8 lifts all three by 85, so
  // colour 12 is 255, 85, 85.
  auto level = [&](int bit) -> uint8_t {
    int value = (colour & bit) ? 170 : 0;
    if (colour & 8) value += 85;
    return static_cast<uint8_t>(value);
  };
  return {level(4), level(2), level(1)};
}

Rgb graphicsColour(const DisplayPicture& picture, int colourNumber) {
  colourNumber &= 3;
  // Number 0 shows the background colour, which neither the palette nor brightColours alters.
  if (colourNumber == 0) return pcColour(picture.backgroundColour);
  // Palette 1: cyan, magenta, light grey; palette 0: green, red, brown.
  static constexpr int normal[2][4] = {{0, 2, 4, 6}, {0, 3, 5, 7}};
  // Palette 1 with number 1 gives 3, or 11 when bright.
  int colour = normal[picture.palette & 1][colourNumber];
  if (picture.brightColours) colour += 8;
  return pcColour(colour);
}

int pixelColourNumber(const DisplayPicture& picture, int x, int y) {
  if (picture.mode == 6) {
    uint8_t byte = picture.memory[static_cast<size_t>(y * 80 + x / 8)];
    return (byte >> (7 - x % 8)) & 1;
  }
  uint8_t byte = picture.memory[static_cast<size_t>(y * 80 + x / 4)];
  // Four pixels share a byte, leftmost in the top bits: x = 5 lies in byte 1 of its row and is
  // shifted down by 4.
  return (byte >> (6 - 2 * (x % 4))) & 3;
}

static void renderText(const DisplayPicture& picture, bool blinkVisible, bool drawCursor, RgbImage& image) {
  int columns = picture.columns();
  bool mono = picture.mode == 7;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < columns; ++column) {
      size_t offset = static_cast<size_t>((row * columns + column) * 2);
      uint8_t character = picture.memory[offset];
      uint8_t attribute = picture.memory[offset + 1];
      bool blink = (attribute & 0x80) != 0;
      CellColours colours = cellColours(attribute, mono);
      Rgb fore = pcColour(colours.foreground);
      Rgb back = pcColour(colours.background);
      bool cursorHere = drawCursor && blinkVisible && picture.hardwareCursorVisible() &&
                        row == picture.hardwareCursorRow && column == picture.hardwareCursorColumn;
      for (int y = 0; y < 8; ++y) {
        uint8_t bits = cp437Font[character][y];
        // In the hidden phase a blinking character loses its dots but keeps its background.
        if (blink && !blinkVisible) bits = 0;
        // The cursor fills its glyph rows with the foreground colour; start 6 and end 7 give the
        // bottom two.
        if (cursorHere && y >= (picture.cursorStart & 7) && y <= (picture.cursorEnd & 7)) bits = 0xFF;
        Rgb* out = &image.pixels[static_cast<size_t>((row * 8 + y) * image.width + column * 8)];
        for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? fore : back;
      }
    }
  }
}

RgbImage renderPicture(const DisplayPicture& picture, bool blinkVisible, bool drawCursor) {
  RgbImage image;
  image.width = picture.pixelWidth();
  image.height = 200;
  // Text fits the same height, as 25 rows of 8 dots make 200.
  image.pixels.resize(static_cast<size_t>(image.width * image.height));
  if (picture.textMode()) {
    renderText(picture, blinkVisible, drawCursor, image);
    return image;
  }
  if (picture.mode == 6) {
    Rgb on = pcColour(15);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 640; ++x)
        image.pixels[static_cast<size_t>(y * 640 + x)] = pixelColourNumber(picture, x, y) ? on : Rgb{};
    return image;
  }
  Rgb colours[4];
  // The four colours are worked out once, not for each of the 64000 pixels.
  for (int n = 0; n < 4; ++n) colours[n] = graphicsColour(picture, n);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      image.pixels[static_cast<size_t>(y * 320 + x)] = colours[pixelColourNumber(picture, x, y)];
  return image;
}
