#pragma once
#include <cstdint>
#include <vector>

#include "pc/Display.h"

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A picture in RGB, row by row from the top.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  [[nodiscard]] Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// The 16 standard PC colours.
Rgb pcColour(int colour);
// The colour shown for a colour number 0-3 of the four-colour graphics modes.
Rgb graphicsColour(const DisplayPicture& picture, int colourNumber);
// The colour of a pixel in mode 4 or 5 (0-3), or in mode 6 (0-1).
int pixelColourNumber(const DisplayPicture& picture, int x, int y);

// A text cell's colour numbers (0-15) as the monitor shows its attribute:
// the colour monitor's foreground and background (bit 7 blinks, it is no
// colour); the monochrome one's normal, bright or reverse green.
struct CellColours {
  int foreground;
  int background;
};
constexpr CellColours cellColours(uint8_t attribute, bool monochrome) {
  if (!monochrome) return {attribute & 15, (attribute >> 4) & 7};
  bool reverse = (attribute & 0x77) == 0x70;
  return {reverse ? 0 : ((attribute & 7) ? ((attribute & 8) ? 15 : 7) : 0), reverse ? 7 : 0};
}

// The one rendering of the video memory every front end uses: the display at
// its own resolution, no border. blinkVisible chooses the phase of blinking
// characters (and of the cursor).
RgbImage renderPicture(const DisplayPicture& picture, bool blinkVisible, bool drawCursor = false);
