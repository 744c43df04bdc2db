#pragma once
#include <string>

#include "pc/Render.h"

// The picture as a sixel image, each pixel `factor` by `factor`: the
// colours defined once, each band of six rows run-length coded. Only the
// scaled rows from firstRow up to endRow (-1: the last) are sent, for a
// frame that changed only there.
std::string sixelImage(const RgbImage& image, int factor, int firstRow = 0, int endRow = -1);

// The picture for the kitty graphics protocol, scaled here by whole
// factors so that the terminal shows it pixel for pixel: raw RGB, zlib
// compressed, in base64 chunks; `id` names it so that the next frame
// replaces it.
std::string kittyImage(const RgbImage& image, int factor, int id);
// Takes the picture of that id off the screen.
std::string kittyDelete(int id);
