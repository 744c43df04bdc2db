/*
 * Encodes an RGB image into a string of PNG bytes with libpng and passes the whole string to the
 * file writer. Errors inside libpng leave by a long jump, so the error callback and the setjmp in
 * the encoder work as a pair.
 */
#include "support/RgbPng.h"

#include <png.h>

#include "files/FileWrite.h"

namespace {
// libpng's errors end the encoding quietly; the caller says what failed.
void pngError(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }
// Without a handler libpng would print its warnings to standard error.
void pngWarning(png_structp /*png*/, png_const_charp /*message*/) {}
void pngAppend(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void pngFlush(png_structp /*png*/) {}
}  // namespace

bool encodePng(const RgbImage& image, std::string& bytes) {
  bytes.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Must stand before the calls that can fail: an error in them returns here with a nonzero value,
  // and both structures are freed.
  if (setjmp(png_jmpbuf(png))) {  // NOLINT: libpng reports its errors this way
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, pngAppend, pngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    // Rows go to libpng as raw bytes, which relies on Rgb being three packed bytes.
    auto* row = const_cast<png_bytep>(
        reinterpret_cast<const png_byte*>(&image.pixels[static_cast<size_t>(y * image.width)]));
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

Result<void> writePng(const RgbImage& image, const std::string& path) {
  std::string bytes;
  // A failed encoding may leave partial bytes, so nothing is written then.
  if (!encodePng(image, bytes)) return Failure{"cannot make the PNG picture for " + path};
  return writeFilesInPlace({{path, std::move(bytes)}});
}
