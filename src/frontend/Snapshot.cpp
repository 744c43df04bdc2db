/*
 * Saves a screen picture as a PNG, a JSON of its display state and, in a text mode, its characters
 * and attributes. writeSnapshot builds all the contents in memory and passes them to
 * writeFilesInPlace in one call, so a picture that cannot be encoded leaves the disk untouched.
 * encodePng drives libpng for RGB pictures through callbacks that append to a string, and writePng
 * stores that string as a single file.
 */
#include "frontend/Snapshot.h"

#include <png.h>

#include <vector>

#include "frontend/Cp437.h"
#include "frontend/PalettePng.h"
#include "frontend/SnapshotFiles.h"

namespace {
// libpng's errors end the encoding quietly; the caller says what failed.
void pngError(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }
void pngWarning(png_structp /*png*/, png_const_charp /*message*/) {}
void pngAppend(png_structp png, png_bytep data, png_size_t length) {
  // The io pointer is the string that encodePng gave to png_set_write_fn.
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void pngFlush(png_structp /*png*/) {}
}  // namespace

// A failure midway can leave the start of a PNG in bytes, so callers must go by the return value.
bool encodePng(const RgbImage& image, std::string& bytes) {
  bytes.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    // Whichever of the two creations failed, there is no info structure to free, hence the null.
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // An error in a libpng call below jumps back here with a nonzero value, and both structures are
  // freed. png and info are set before this point and not changed until they are destroyed, so
  // they still hold their values after the jump.
  if (setjmp(png_jmpbuf(png))) {  // NOLINT: libpng reports its errors this way
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, pngAppend, pngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    // Rows lie one after another without padding: at width 640, row 2 starts at pixel 1280. libpng
    // reads the pixels as raw bytes, so each must be exactly three bytes in the order red, green,
    // blue.
    auto* row = const_cast<png_bytep>(
        reinterpret_cast<const png_byte*>(&image.pixels[static_cast<size_t>(y * image.width)]));
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool writePng(const RgbImage& image, const std::string& path, std::string& error) {
  std::string bytes;
  if (!encodePng(image, bytes)) {
    error = "cannot make the PNG picture for " + path;
    return false;
  }
  return writeFilesInPlace({{path, std::move(bytes)}}, error);
}

std::string snapshotJson(const DisplayPicture& picture, const std::optional<StudyReport>& study) {
  auto number = [](int v) { return std::to_string(v); };
  auto flag = [](bool v) { return std::string(v ? "true" : "false"); };
  std::string json = "{\n";
  json += "  \"mode\": " + number(picture.mode) + ",\n";
  json += "  \"columns\": " + number(picture.columns()) + ",\n";
  json += "  \"cursorRow\": " + number(picture.cursorRow) + ",\n";
  json += "  \"cursorColumn\": " + number(picture.cursorColumn) + ",\n";
  json += "  \"cursorShown\": " + flag(picture.cursorShown) + ",\n";
  json += "  \"attribute\": " + number(picture.attribute) + ",\n";
  json += "  \"border\": " + number(picture.border) + ",\n";
  json += "  \"backgroundColour\": " + number(picture.backgroundColour) + ",\n";
  json += "  \"palette\": " + number(picture.palette) + ",\n";
  json += "  \"brightColours\": " + flag(picture.brightColours);
  // The last fixed field ends without a comma, so the JSON stays valid with or without a study;
  // the comma is added only when more follows.
  if (study) json += ",\n" + studyJson(*study);
  json += "\n}\n";
  return json;
}

// Trailing blanks are kept, unlike in screenLines, so each line has one character for every
// column.
std::string snapshotText(const DisplayPicture& picture) {
  std::string text;
  int columns = picture.columns();
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < columns; ++column)
      text += cp437ToUtf8(picture.memory[static_cast<size_t>((row * columns + column) * 2)]);
    text += '\n';
  }
  return text;
}

std::string snapshotAttributes(const DisplayPicture& picture) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string text;
  int columns = picture.columns();
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < columns; ++column) {
      // The attribute is the second byte of the cell. 0x1F is written as "1F", so a line of 80
      // columns has 160 digits, and column c starts at digit 2c.
      uint8_t attribute = picture.memory[static_cast<size_t>((row * columns + column) * 2 + 1)];
      text += hex[attribute >> 4];
      text += hex[attribute & 15];
    }
    text += '\n';
  }
  return text;
}

bool writeSnapshot(const DisplayPicture& picture, const std::optional<StudyReport>& study,
                   const std::string& dir, const std::string& name, std::string& error) {
  std::string base = dir + "/" + name;
  std::vector<FileContents> files(1);
  files[0].path = base + ".png";
  if (!encodeScreenPng(picture, files[0].contents)) {
    error = "cannot make the PNG picture for " + files[0].path;
    return false;
  }
  files.push_back({base + ".json", snapshotJson(picture, study)});
  // These two read memory as character and attribute pairs, which only a text mode keeps there.
  if (picture.textMode()) {
    files.push_back({base + ".txt", snapshotText(picture)});
    files.push_back({base + ".attr", snapshotAttributes(picture)});
  }
  return writeFilesInPlace(files, error);
}
