#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/Result.h"
#include "pc/Display.h"
#include "pc/Render.h"

// A picture of a few colours as a palette PNG (colour type 3): its colours
// in PLTE, each pixel their index at the fewest bits that hold them, and a
// pHYs chunk of pixels per unit (no unit: only their ratio counts), so that
// viewers show the pixels' shape. The deflate is this file's own, so that
// the native programs and the web page write the same bytes.
struct PixelShape {
  uint32_t perUnitX = 1;
  uint32_t perUnitY = 1;
};

// The PNG file's bytes; a failure when a pixel's colour is not in the
// palette, the palette holds none or more than 256, or the image is empty.
Result<std::string> encodePalettePng(const RgbImage& image, const std::vector<Rgb>& palette,
                                     PixelShape shape);

// The display's colours in the picture's mode: the 16 of text, the four of
// 320 by 200, the two of 640 by 200.
std::vector<Rgb> displayColours(const DisplayPicture& picture);

// A picture as wide as it is shown at 4:3: 5:6 for 320 by 200, 5:12 for 640
// by 200 (wide to high), as pixels per unit 6:5 and 12:5.
PixelShape shapeAt4By3(int width, int height);

// The snapshot of a screen as every front end saves it: the display at its
// own resolution, blinking characters shown and no cursor.
Result<std::string> encodeScreenPng(const DisplayPicture& picture);

// The size of the picture shared at 4:3, which viewers that ignore pHYs
// show at its shape too: 320 by 200 in whole blocks of 5 by 6.
inline constexpr int sharedWidth = 1600;
inline constexpr int sharedHeight = 1200;

// The picture stretched to sharedWidth by sharedHeight by nearest
// neighbour: each pixel takes the colour of the source pixel under its
// top-left corner, so no colour is made that the display lacks.
RgbImage scaledTo4By3(const RgbImage& image);

// The screen's snapshot stretched to 4:3 (scaledTo4By3), a palette PNG of
// the same colours with square pixels.
Result<std::string> encodeScreenPng4By3(const DisplayPicture& picture);
