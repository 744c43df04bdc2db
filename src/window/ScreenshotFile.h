#pragma once
#include <ctime>
#include <string>

#include "frontend/Result.h"
#include "pc/Display.h"

// dicestudy-YYYYMMDD-HHMMSS.png in the current folder, with -2, -3... added
// when that name is taken.
std::string freeScreenshotName(std::time_t when);

// Saves the picture as the headless snapshots draw it; the file's name, or
// why it could not be saved.
Result<std::string> saveScreenshot(const DisplayPicture& picture);
