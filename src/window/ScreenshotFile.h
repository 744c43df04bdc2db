#pragma once
#include <ctime>
#include <string>

#include "frontend/Console.h"
#include "frontend/Result.h"

// dicestudy-YYYYMMDD-HHMMSS.png in the current folder, with -2, -3... added
// when that name is taken.
std::string freeScreenshotName(std::time_t when);

// Saves the picture shown as the headless snapshot of that screen; the
// file's name, or why it could not be saved.
Result<std::string> saveScreenshot(const Console& console);
