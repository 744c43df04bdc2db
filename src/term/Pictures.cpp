/*
 * Encodes a picture as the escape sequences of two terminal graphics protocols. Both routes scale
 * by repeating source pixels, dividing each target coordinate by the factor. The sixel route
 * gathers a palette and then writes bands of six rows, one layer per colour; the kitty route packs
 * the pixels with zlib, turns them into base64 and cuts that into chunks. Nothing is kept between
 * calls, and placing the cursor first is left to the caller.
 */
#include "term/Pictures.h"

#include <zlib.h>

#include <vector>

namespace {
void appendNumber(int value, std::string& out) { out += std::to_string(value); }

// A run of one sixel character, `!N` where that is shorter.
void appendRun(char sixel, int count, std::string& out) {
  // From four on the short form wins: !4~ is three bytes, while three plain characters cost no
  // more than !3~.
  if (count >= 4) {
    out += '!';
    appendNumber(count, out);
    out += sixel;
  } else {
    out.append(static_cast<size_t>(count), sixel);
  }
}

// Sixel colours are given in percent: the nearest percentage of a level.
int percent(uint8_t level) { return (level * 100 + 127) / 255; }

constexpr char base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const std::vector<uint8_t>& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= bytes[i + 2];
    out += base64Digits[(group >> 18) & 63];
    out += base64Digits[(group >> 12) & 63];
    // A lone last byte 0x4D gives TQ==: digits that no input byte reaches are padding.
    out += i + 1 < bytes.size() ? base64Digits[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? base64Digits[group & 63] : '=';
  }
  return out;
}
}  // namespace

std::string sixelImage(const RgbImage& image, int factor, int firstRow, int endRow) {
  int width = image.width * factor;
  if (endRow < 0) endRow = image.height * factor;
  int height = endRow - firstRow;
  // The palette: each colour of the picture once, in order of appearance.
  std::vector<Rgb> palette;
  std::vector<uint8_t> index(image.pixels.size());
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    size_t found = 0;
    while (found < palette.size() && !(palette[found] == image.pixels[i])) ++found;
    if (found == palette.size()) {
      // An index must fit in a byte, so a colour past the 256th would be drawn as the first.
      if (palette.size() == 256)
        found = 0;  // never on this PC's screens
      else
        palette.push_back(image.pixels[i]);
    }
    index[i] = static_cast<uint8_t>(found);
  }
  // DCS q, with pixels left unset kept as they are, and the size in pixels
  // (raster attributes) so that the terminal knows it before the bands.
  std::string out = "\x1bP0;1;0q\"1;1;";
  appendNumber(width, out);
  out += ';';
  appendNumber(height, out);
  for (size_t colour = 0; colour < palette.size(); ++colour) {
    out += '#';
    appendNumber(static_cast<int>(colour), out);
    out += ";2;";
    appendNumber(percent(palette[colour].red), out);
    out += ';';
    appendNumber(percent(palette[colour].green), out);
    out += ';';
    appendNumber(percent(palette[colour].blue), out);
  }
  std::vector<uint8_t> bits(static_cast<size_t>(width));
  for (int band = 0; band < height; band += 6) {
    bool firstColour = true;
    for (size_t colour = 0; colour < palette.size(); ++colour) {
      bool any = false;
      for (int x = 0; x < width; ++x) {
        // One column of the band, the top row in bit 0. In a last band of fewer than six rows the
        // missing rows stay 0.
        uint8_t six = 0;
        for (int dy = 0; dy < 6 && band + dy < height; ++dy) {
          // With factor 2 and firstRow 100, row 3 of the second band is 109, from source row 54.
          int y = (firstRow + band + dy) / factor;
          if (index[static_cast<size_t>(y * image.width + x / factor)] == colour)
            six |= static_cast<uint8_t>(1 << dy);
        }
        bits[static_cast<size_t>(x)] = six;
        any = any || six != 0;
      }
      if (!any) continue;
      if (!firstColour) out += '$';  // back to the band's start for the next colour
      firstColour = false;
      out += '#';
      appendNumber(static_cast<int>(colour), out);
      // Trailing empty sixels need not be sent.
      int end = width;
      while (end > 0 && bits[static_cast<size_t>(end - 1)] == 0) --end;
      int x = 0;
      while (x < end) {
        int run = 1;
        while (x + run < end && bits[static_cast<size_t>(x + run)] == bits[static_cast<size_t>(x)]) ++run;
        // Sixel characters start at '?' for no pixel; all six set is '?' + 63, which is '~'.
        appendRun(static_cast<char>('?' + bits[static_cast<size_t>(x)]), run, out);
        x += run;
      }
    }
    // Only between bands: 20 rows make bands at 0, 6, 12 and 18, with three of these.
    if (band + 6 < height) out += '-';
  }
  out += "\x1b\\";
  return out;
}

std::string kittyImage(const RgbImage& image, int factor, int id) {
  int width = image.width * factor;
  int height = image.height * factor;
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(width * height * 3));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgb pixel = image.at(x / factor, y / factor);
      raw.push_back(pixel.red);
      raw.push_back(pixel.green);
      raw.push_back(pixel.blue);
    }
  }
  // packedSize goes in as the room available, the worst case, and comes back as the length
  // written; the vector is then cut to it.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6);
  packed.resize(packedSize);
  std::string data = base64(packed);
  std::string out;
  // Chunks of at most 4096 bytes, as the protocol asks; the cursor stays.
  constexpr size_t chunk = 4096;
  for (size_t at = 0; at < data.size() || at == 0; at += chunk) {
    // 10000 digits go as 4096, 4096 and 1808, with m=1, 1 and 0. Since 4096 is a multiple of 4, no
    // base64 group is split.
    bool more = at + chunk < data.size();
    out += "\x1b_G";
    if (at == 0) {
      // Only the first chunk describes the picture. q=2 keeps the terminal from answering, as its
      // replies would arrive among the keys.
      out += "a=T,q=2,C=1,f=24,o=z,i=";
      appendNumber(id, out);
      out += ",s=";
      appendNumber(width, out);
      out += ",v=";
      appendNumber(height, out);
      out += ',';
    }
    out += more ? "m=1;" : "m=0;";
    out.append(data, at, chunk);
    out += "\x1b\\";
    if (data.empty()) break;
  }
  return out;
}

std::string kittyDelete(int id) { return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(id) + "\x1b\\"; }
