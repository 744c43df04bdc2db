#pragma once
#include <ctime>
#include <string>

#include "pc/Display.h"

// dicestudy-YYYYMMDD-HHMMSS.png in the current folder, with -2, -3... added
// when that name is taken.
std::string freeScreenshotName(std::time_t when);

// Saves the picture as the headless snapshots draw it; returns the file's
// name, or false with the reason in `message`.
bool saveScreenshot(const DisplayPicture& picture, std::string& message);
