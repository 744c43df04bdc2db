#include "window/ScreenshotFile.h"

#include <filesystem>

#include "files/FileWrite.h"
#include "frontend/PalettePng.h"

std::string freeScreenshotName(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = std::string("dicestudy-") + stamp;
  std::string name = base + ".png";
  for (int n = 2; std::filesystem::exists(name); ++n) name = base + "-" + std::to_string(n) + ".png";
  return name;
}

bool saveScreenshot(const DisplayPicture& picture, std::string& message) {
  std::string name = freeScreenshotName(std::time(nullptr));
  std::string error;
  // The same file as the headless snapshot of this screen.
  std::string bytes;
  if (!encodeScreenPng(picture, bytes)) {
    message = "cannot make the PNG picture for " + name;
    return false;
  }
  if (!writeFilesInPlace({{name, std::move(bytes)}}, error)) {
    message = error;
    return false;
  }
  message = name;
  return true;
}
