/*
 * Renders a display picture to RGB and compares it with the PNG stored under its name. A missing
 * or differing PNG is either rewritten, when the environment asks for that, or reported as a
 * failure with the new picture kept in a separate folder. A stored PNG that exists but cannot be
 * read fails before that choice, so updating does not replace it.
 */
#include "support/Golden.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "pc/Render.h"
#include "support/RgbPng.h"

namespace {
bool updating() {
  const char* value = std::getenv("DICESTUDY_UPDATE_GOLDEN");
  // Only the exact text 1 turns updating on; the null test comes first because a std::string
  // cannot be built from null.
  return value != nullptr && std::string(value) == "1";
}

// The reviewed picture as RGB; false (with libpng's reason) if unreadable.
bool readPng(const std::string& path, RgbImage& image, std::string& error) {
  // libpng's simplified reader needs the structure zeroed and its version set before the first
  // call.
  png_image file{};
  file.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&file, path.c_str()) == 0) {
    error = file.message;
    return false;
  }
  // libpng converts whatever the file holds to this format and writes it as raw bytes, so Rgb must
  // be three packed bytes in the order red, green, blue.
  file.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(file.width);
  image.height = static_cast<int>(file.height);
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  if (png_image_finish_read(&file, nullptr, image.pixels.data(), 0, nullptr) == 0) {
    error = file.message;
    png_image_free(&file);
    return false;
  }
  return true;
}

std::string colour(Rgb c) {
  char text[32];
  std::snprintf(text, sizeof text, "(%d, %d, %d)", c.red, c.green, c.blue);
  return text;
}

// The first differing pixel, row by row from the top, and how many differ;
// an empty text when the two are the same.
std::string difference(const RgbImage& expected, const RgbImage& actual) {
  // Sizes must agree first, because the loops below index both pictures by the actual one's width
  // and height.
  if (expected.width != actual.width || expected.height != actual.height)
    return "the picture is " + std::to_string(actual.width) + " by " + std::to_string(actual.height) +
           " pixels, the reviewed one " + std::to_string(expected.width) + " by " +
           std::to_string(expected.height);
  std::string first;
  size_t differing = 0;
  // The counter goes up only for unequal pixels, and its old value is 0 just once, so the text
  // describes the first while the rest are only counted.
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x)
      if (!(expected.at(x, y) == actual.at(x, y)) && differing++ == 0)
        first = "first differing pixel at x " + std::to_string(x) + ", y " + std::to_string(y) +
                ": expected " + colour(expected.at(x, y)) + ", found " + colour(actual.at(x, y));
  if (differing == 0) return "";
  return first + " (" + std::to_string(differing) + " of " + std::to_string(actual.width * actual.height) +
         " pixels differ)";
}
}  // namespace

testing::AssertionResult matchesGolden(const std::string& name, const DisplayPicture& picture) {
  const std::string golden = std::string(DICESTUDY_GOLDEN_DIR) + "/" + name + ".png";
  const std::string actualDir = DICESTUDY_GOLDEN_ACTUAL_DIR;
  const std::string actualPath = actualDir + "/" + name + "-actual.png";
  RgbImage actual = renderPicture(picture, true, true);
  std::string error;
  RgbImage expected;
  // Empty means the pictures agree, "missing" that there is no stored file; other text describes
  // the difference.
  std::string differs;
  if (!std::filesystem::exists(golden))
    differs = "missing";
  else if (!readPng(golden, expected, error))
    return testing::AssertionFailure() << "cannot read " << golden << ": " << error;
  else
    differs = difference(expected, actual);
  // Taking an error code keeps the filesystem calls from throwing; a folder that could not be made
  // shows up when the PNG is written.
  std::error_code code;
  if (differs.empty()) {
    std::filesystem::remove(actualPath, code);  // a picture kept by an earlier failure
    return testing::AssertionSuccess();
  }
  if (updating()) {
    std::filesystem::create_directories(DICESTUDY_GOLDEN_DIR, code);
    if (auto written = writePng(actual, golden); !written)
      return testing::AssertionFailure() << written.error();
    std::printf("[  GOLDEN  ] wrote %s (%s); review it by eye\n", golden.c_str(), differs.c_str());
    return testing::AssertionSuccess();
  }
  std::filesystem::create_directories(actualDir, code);
  auto written = writePng(actual, actualPath);
  std::string kept = written ? "the picture made is " + actualPath
                             : "the picture made could not be kept: " + written.error();
  if (differs == "missing")
    return testing::AssertionFailure() << golden << " is missing; " << kept
                                       << ". Run with DICESTUDY_UPDATE_GOLDEN=1 to write it, then review it";
  return testing::AssertionFailure() << name << " differs from " << golden << ": " << differs << "; " << kept;
}
