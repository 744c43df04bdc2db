/*
 * Writes pictures as palette PNG files without an outside image or compression library. Pixels
 * become palette indices packed into rows, the rows are compressed into a zlib stream, and that
 * stream is wrapped with the header, palette and pixel shape in checksummed chunks. A screen can
 * go out in two ways: at its rendered size with the pixel ratio recorded, or resampled to a shared
 * size with square pixels. Both take their palette from displayColours(), which must hold each
 * colour the renderer uses, or encoding fails.
 */
#include "frontend/PalettePng.h"

#include <array>
#include <numeric>

namespace {
// ---- Checksums.
uint32_t crc32Of(const uint8_t* data, size_t size, uint32_t crc = 0) {
  // Each entry is one byte value carried through eight shift steps, so the loop below handles a
  // whole byte per lookup. Built once, on first use.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // Inverting on the way in undoes the inversion on the way out, so passing an earlier result as
  // crc continues that checksum over more data.
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t adler32Of(const std::vector<uint8_t>& data) {
  // The sum starts at 1, so empty data gives 1; the single byte 97 gives a = b = 98, or
  // 0x00620062. Reducing at each step keeps both halves within 16 bits.
  uint32_t a = 1;
  uint32_t b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// ---- Deflate with the fixed Huffman codes and a hash-chain LZ77: a few
// colours in long runs and repeated rows compress well enough with them.
class BitWriter {
 public:
  explicit BitWriter(std::string& out) : out_(out) {}
  // value's `count` low bits, least significant first.
  void bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      // Bytes fill from their low bit up: bits(1, 1) followed by bits(1, 2) leaves 011 in binary,
      // with five bits still free.
      byte_ |= static_cast<uint8_t>(((value >> i) & 1) << filled_);
      if (++filled_ == 8) flushByte();
    }
  }
  // A Huffman code, most significant bit first.
  void code(uint32_t value, int length) {
    // Deflate packs Huffman codes from their top bit but other fields from their low bit, so a
    // code goes out one bit at a time in reverse order.
    for (int i = length - 1; i >= 0; --i) bits((value >> i) & 1, 1);
  }
  void finish() {
    // The unused high bits of the last byte stay zero. This must run before anything is appended
    // to the string directly, or the pending bits would land after it.
    if (filled_ > 0) flushByte();
  }

 private:
  void flushByte() {
    out_ += static_cast<char>(byte_);
    byte_ = 0;
    filled_ = 0;
  }
  std::string& out_;
  uint8_t byte_ = 0;
  int filled_ = 0;
};

void literalOrLength(BitWriter& out, int symbol) {
  // The fixed code has four ranges of symbols with lengths of 8, 9, 7 and 8 bits. Symbol 65 is
  // sent as 0x71 in 8 bits, and symbol 256, the end of a block, as seven zero bits.
  if (symbol < 144)
    out.code(0x30 + static_cast<uint32_t>(symbol), 8);
  else if (symbol < 256)
    out.code(0x190 + static_cast<uint32_t>(symbol - 144), 9);
  else if (symbol < 280)
    out.code(static_cast<uint32_t>(symbol - 256), 7);
  else
    out.code(0xC0 + static_cast<uint32_t>(symbol - 280), 8);
}

// Entry l belongs to symbol 257 + l: the shortest length it stands for and, in lengthExtra, how
// many bits are added to say how far above that the length lies. The distance tables work alike,
// with the entry number itself as the code.
constexpr std::array<int, 29> lengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> lengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> distanceBase = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                              33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                              1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> distanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                               6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void match(BitWriter& out, int length, int distance) {
  // Searching down from the top finds the largest base that fits; length must be 3 to 258 and
  // distance 1 to 32768, or the search would run off the table. Length 20 at distance 100 gives
  // symbol 269 with 1 in 2 extra bits, then distance code 13 with 3 in 5 extra bits.
  int l = 28;
  while (lengthBase[static_cast<size_t>(l)] > length) --l;
  literalOrLength(out, 257 + l);
  out.bits(static_cast<uint32_t>(length - lengthBase[static_cast<size_t>(l)]),
           lengthExtra[static_cast<size_t>(l)]);
  int d = 29;
  while (distanceBase[static_cast<size_t>(d)] > distance) --d;
  out.code(static_cast<uint32_t>(d), 5);
  out.bits(static_cast<uint32_t>(distance - distanceBase[static_cast<size_t>(d)]),
           distanceExtra[static_cast<size_t>(d)]);
}

std::string zlibOf(const std::vector<uint8_t>& data) {
  std::string out = "\x78\x9C";
  BitWriter bits(out);
  bits.bits(1, 1);  // the last block
  bits.bits(1, 2);  // fixed Huffman codes
  constexpr int window = 32768;
  constexpr int longest = 258;
  constexpr int chainLimit = 64;
  constexpr size_t hashSize = 1 << 15;
  // head holds the newest position for each hash and previous links each position to the one
  // before it with the same hash; -1 ends a chain.
  std::vector<int> head(hashSize, -1);
  std::vector<int> previous(data.size(), -1);
  const int size = static_cast<int>(data.size());
  auto hashAt = [&](int at) {
    const auto* p = &data[static_cast<size_t>(at)];
    // Reads three bytes, so callers first make sure that at + 2 is inside the data. Different
    // bytes may share a hash, which is why the search compares the bytes themselves.
    return ((static_cast<uint32_t>(p[0]) << 10) ^ (static_cast<uint32_t>(p[1]) << 5) ^ p[2]) & (hashSize - 1);
  };
  auto insert = [&](int at) {
    if (at + 2 >= size) return;
    const uint32_t h = hashAt(at);
    previous[static_cast<size_t>(at)] = head[h];
    head[h] = at;
  };
  int at = 0;
  while (at < size) {
    int bestLength = 0;
    int bestDistance = 0;
    if (at + 2 < size) {
      int candidate = head[hashAt(at)];
      const int limit = std::min(longest, size - at);
      // Chains run from near to far, so the walk can stop at the first candidate outside the
      // window. The chain limit bounds the work on very repetitive data, at the price of sometimes
      // missing a longer match.
      for (int chain = 0; candidate >= 0 && at - candidate <= window && chain < chainLimit; ++chain) {
        int length = 0;
        // The match may run on into the bytes it is producing: 100 equal bytes become one literal
        // and a match of length 99 at distance 1.
        while (length < limit &&
               data[static_cast<size_t>(candidate + length)] == data[static_cast<size_t>(at + length)])
          ++length;
        // Strictly longer only, so among equal lengths the nearest wins, which needs no more extra
        // bits than a farther one.
        if (length > bestLength) {
          bestLength = length;
          bestDistance = at - candidate;
          if (length == limit) break;
        }
        candidate = previous[static_cast<size_t>(candidate)];
      }
    }
    if (bestLength >= 3) {
      match(bits, bestLength, bestDistance);
      // Positions inside the match are entered too, so later matches can start there. Entering
      // them after the search keeps a position from finding itself.
      for (int i = 0; i < bestLength; ++i) insert(at + i);
      at += bestLength;
    } else {
      literalOrLength(bits, data[static_cast<size_t>(at)]);
      insert(at);
      ++at;
    }
  }
  literalOrLength(bits, 256);  // the block's end
  bits.finish();
  // The checksum covers the uncompressed data and follows the last whole byte, high byte first.
  const uint32_t adler = adler32Of(data);
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((adler >> shift) & 0xFF);
  return out;
}

// ---- Chunks.
void put32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void chunk(std::string& out, const char* type, const std::string& body) {
  // The length counts the body alone, while the CRC covers the type and the body.
  put32(out, static_cast<uint32_t>(body.size()));
  const std::string typed = std::string(type, 4) + body;
  out += typed;
  put32(out, crc32Of(reinterpret_cast<const uint8_t*>(typed.data()), typed.size()));
}
}  // namespace

Result<std::string> encodePalettePng(const RgbImage& image, const std::vector<Rgb>& palette,
                                     PixelShape shape) {
  if (palette.empty() || palette.size() > 256)
    return Failure{"a palette of " + std::to_string(palette.size()) + " colours (PNG holds 1 to 256)"};
  if (image.width <= 0 || image.height <= 0) return Failure{"an empty picture"};
  // The smallest depth that holds every index: 2 colours take 1 bit, 5 take 4. Rows are rounded up
  // to whole bytes, so 9 pixels of 1 bit take 2.
  const int depth = palette.size() <= 2 ? 1 : palette.size() <= 4 ? 2 : palette.size() <= 16 ? 4 : 8;
  const size_t stride = (static_cast<size_t>(image.width) * static_cast<size_t>(depth) + 7) / 8;
  std::vector<uint8_t> rows;
  rows.reserve((stride + 1) * static_cast<size_t>(image.height));
  // The index of a colour: the last one looked up first, runs being long.
  size_t last = 0;
  for (int y = 0; y < image.height; ++y) {
    rows.push_back(0);  // no filter, as palette pictures are best stored
    const size_t start = rows.size();
    // The bytes must start at zero, because the indices are OR-ed in below.
    rows.resize(start + stride, 0);
    for (int x = 0; x < image.width; ++x) {
      const Rgb pixel = image.at(x, y);
      if (!(palette[last] == pixel)) {
        size_t i = 0;
        while (i < palette.size() && !(palette[i] == pixel)) ++i;
        if (i == palette.size())
          return Failure{"the pixel at " + std::to_string(x) + "," + std::to_string(y) +
                         " has a colour outside the palette"};
        last = i;
      }
      const size_t bit = static_cast<size_t>(x) * static_cast<size_t>(depth);
      // The leftmost pixel takes the highest bits: at depth 4, pixel 0 is shifted by 4 and pixel 1
      // by 0.
      rows[start + bit / 8] |= static_cast<uint8_t>(last << (8 - depth - static_cast<int>(bit % 8)));
    }
  }
  std::string bytes = "\x89PNG\r\n\x1A\n";
  std::string header;
  put32(header, static_cast<uint32_t>(image.width));
  put32(header, static_cast<uint32_t>(image.height));
  header += static_cast<char>(depth);
  header += '\x03';                // colour type 3: palette
  header += std::string(3, '\0');  // deflate, adaptive filters, no interlace
  chunk(bytes, "IHDR", header);
  std::string colours;
  for (const Rgb& colour : palette) {
    colours += static_cast<char>(colour.red);
    colours += static_cast<char>(colour.green);
    colours += static_cast<char>(colour.blue);
  }
  // PNG requires the palette and the pixel shape to come before the image data.
  chunk(bytes, "PLTE", colours);
  std::string physical;
  put32(physical, shape.perUnitX);
  put32(physical, shape.perUnitY);
  physical += '\0';  // the unit is unknown: only the ratio
  chunk(bytes, "pHYs", physical);
  chunk(bytes, "IDAT", zlibOf(rows));
  chunk(bytes, "IEND", "");
  return bytes;
}

std::vector<Rgb> displayColours(const DisplayPicture& picture) {
  std::vector<Rgb> colours;
  // The count sets the depth of the file: 16 colours give 4 bits a pixel, 2 give 1 and 4 give 2.
  if (picture.textMode()) {
    for (int c = 0; c < 16; ++c) colours.push_back(pcColour(c));
  } else if (picture.mode == 6) {
    colours = {Rgb{}, pcColour(15)};
  } else {
    for (int n = 0; n < 4; ++n) colours.push_back(graphicsColour(picture, n));
  }
  return colours;
}

PixelShape shapeAt4By3(int width, int height) {
  // A pixel is (4 / width) wide and (3 / height) high: per unit, 3 width
  // across and 4 height down.
  auto x = static_cast<uint32_t>(3 * width);
  auto y = static_cast<uint32_t>(4 * height);
  // Reduced to lowest terms: 640 by 200 gives 1920 and 800, so 12 pixels across and 5 down per
  // unit, each pixel taller than wide.
  const uint32_t common = std::gcd(x, y);
  return {x / common, y / common};
}

Result<std::string> encodeScreenPng(const DisplayPicture& picture) {
  const RgbImage image = renderPicture(picture, true);
  return encodePalettePng(image, displayColours(picture), shapeAt4By3(image.width, image.height));
}

RgbImage scaledTo4By3(const RgbImage& image) {
  if (image.width <= 0 || image.height <= 0) return RgbImage{};
  RgbImage scaled;
  scaled.width = sharedWidth;
  scaled.height = sharedHeight;
  scaled.pixels.reserve(static_cast<size_t>(sharedWidth) * static_cast<size_t>(sharedHeight));
  for (int y = 0; y < sharedHeight; ++y) {
    // Rounding down picks one source pixel and never reaches image.height. Nothing is blended, so
    // no colour appears that the palette lacks.
    const int sourceY = y * image.height / sharedHeight;
    for (int x = 0; x < sharedWidth; ++x)
      scaled.pixels.push_back(image.at(x * image.width / sharedWidth, sourceY));
  }
  return scaled;
}

Result<std::string> encodeScreenPng4By3(const DisplayPicture& picture) {
  // The resampling has already put the picture in its final proportions, so the pixels are
  // declared square.
  return encodePalettePng(scaledTo4By3(renderPicture(picture, true)), displayColours(picture), {1, 1});
}
