/*
 * Names a PNG after the local time, makes the picture in memory and only then writes it, so a
 * failed snapshot leaves no file behind.
 */
#include "window/ScreenshotFile.h"

#include <filesystem>

#include "files/FileWrite.h"

std::string freeScreenshotName(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  // Eight digits, a dash and six digits make 15 characters plus the terminator, which fits.
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = std::string("dicestudy-") + stamp;
  std::string name = base + ".png";
  for (int n = 2; std::filesystem::exists(name); ++n) name = base + "-" + std::to_string(n) + ".png";
  return name;
}

Result<std::string> saveScreenshot(const Console& console) {
  std::string name = freeScreenshotName(std::time(nullptr));
  auto png = console.snapshotPng();
  if (!png) return Failure{"cannot make the PNG picture for " + name + ": " + png.error()};
  if (auto written = writeFilesInPlace({{name, std::move(*png)}}); !written) return Failure{written.error()};
  return name;
}
