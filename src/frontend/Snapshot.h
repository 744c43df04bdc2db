#pragma once
#include <string>

#include "pc/Display.h"
#include "pc/Render.h"

// Writes an RGB picture as a PNG file; false (with a reason) on failure.
bool writePng(const RgbImage& image, const std::string& path, std::string& error);

// NAME.png, NAME.json and, in a text mode, NAME.txt and NAME.attr in dir.
bool writeSnapshot(const DisplayPicture& picture, const std::string& dir, const std::string& name,
                   std::string& error);

std::string snapshotJson(const DisplayPicture& picture);
std::string snapshotText(const DisplayPicture& picture);
std::string snapshotAttributes(const DisplayPicture& picture);
