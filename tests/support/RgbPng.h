#pragma once
#include <string>

#include "frontend/Result.h"
#include "pc/Render.h"

// An RGB picture as the bytes of a PNG file, by libpng: what the tests check
// the program's own encoder against. False if libpng fails.
bool encodePng(const RgbImage& image, std::string& bytes);
// Writes an RGB picture as a PNG file, renamed into place once whole; a
// failure names the file and the reason.
Result<void> writePng(const RgbImage& image, const std::string& path);
