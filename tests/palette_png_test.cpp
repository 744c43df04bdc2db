#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "frontend/PalettePng.h"
#include "headless/Snapshot.h"
#include "support/ProgramFixture.h"
#include "support/RgbPng.h"

// Snapshot pictures as palette PNGs: libpng reads back every pixel as the
// RGB picture, and the chunks say the colours and the pixels' shape.
namespace {
struct Chunks {
  int depth = 0;
  int colourType = 0;
  std::string palette;
  std::string physical;
};

// PNG numbers have their highest byte first: 0, 0, 1, 44 is 256 + 44 = 300. The cast keeps a char
// above 7Fh from spreading its sign over the upper bits. The caller must make sure that four bytes
// are there.
uint32_t big32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

Chunks chunksOf(const std::string& png) {
  Chunks chunks;
  // The first chunk follows the 8-byte signature. The loop goes on only while a length and a type,
  // 8 bytes together, are left.
  for (size_t at = 8; at + 8 <= png.size();) {
    const uint32_t length = big32(png, at);
    const std::string type = png.substr(at + 4, 4);
    const std::string body = png.substr(at + 8, length);
    if (type == "IHDR") {
      // Width and height take the first eight bytes of IHDR, so the depth is byte 8 and the colour
      // type byte 9.
      chunks.depth = static_cast<uint8_t>(body[8]);
      chunks.colourType = static_cast<uint8_t>(body[9]);
    } else if (type == "PLTE") {
      chunks.palette = body;
    } else if (type == "pHYs") {
      chunks.physical = body;
    }
    // The length counts the body alone; length, type and checksum add 4 bytes each. The checksum
    // is stepped over, not compared.
    at += 12 + length;
  }
  return chunks;
}

// libpng's reading of the file as 8-bit RGB.
bool decoded(const std::string& png, RgbImage& image) {
  // libpng's simplified reading needs a zeroed structure with the version set before the first
  // call.
  png_image file{};
  file.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&file, png.data(), png.size()) == 0) {
    ADD_FAILURE() << file.message;
    return false;
  }
  // Set after the header is read, because that call fills in the file's own format. Asking for RGB
  // makes libpng turn palette indices into colours.
  file.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(file.width);
  image.height = static_cast<int>(file.height);
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  // A row stride of 0 means rows without gaps. libpng writes three bytes a pixel straight into the
  // vector, so an Rgb must be exactly red, green and blue in that order.
  if (png_image_finish_read(&file, nullptr, image.pixels.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << file.message;
    png_image_free(&file);
    return false;
  }
  return true;
}

// Builds the body of a pHYs chunk: two numbers, highest byte first, then a unit of 0, which says
// that they give only the pixels' proportions and no real size.
std::string physical(uint32_t x, uint32_t y) {
  std::string body;
  for (uint32_t v : {x, y})
    for (int shift = 24; shift >= 0; shift -= 8) body += static_cast<char>((v >> shift) & 0xFF);
  return body + '\0';
}

struct Screen {
  const char* name;
  const char* keys;
  uint32_t ticks;
  int mode;  // at start-up
  uint8_t dosMajor;
  // Takes the picture left when the program has ended instead of the one at its last wait.
  bool atEnd;
  int depth;
  const char* shape;  // pHYs x:y
};
}  // namespace

TEST(PalettePng, EveryGoldenScreenReadsBackAsItsRgbPicture) {
  // Depths of 1, 2 and 4 bits can index at most 2, 4 and 16 colours. The shape makes the picture 4
  // to 3: for 640 by 200 at 12:5, 640 / 12 is 53.3 and 200 / 5 is 40.
  const Screen screens[] = {
      {"title", "", 0, 3, 5, false, 4, "6:5"},
      {"entry-rejections", "0{Enter}-3{Enter}abc{Enter}12", 0, 3, 5, false, 4, "6:5"},
      {"chart-again", "150{Enter}", 123456, 3, 5, false, 2, "6:5"},
      {"second-study", "150{Enter}s7{Enter}", 123456, 3, 5, false, 2, "6:5"},
      {"error-report", "1E39{Enter}", 0, 3, 5, true, 4, "6:5"},
      {"closing", "4{Enter}n", 0, 3, 5, true, 4, "12:5"},
      // Started in 640 by 200 graphics on DOS 1, whose refusal stays there.
      {"mode 6, DOS 1", "", 0, 6, 1, true, 1, "12:5"},
  };
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    HeadlessOptions options = testOptions();
    options.ticks = screen.ticks;
    options.mode = screen.mode;
    options.dosMajor = screen.dosMajor;
    auto result = runStudyWith(screen.keys, options);
    // A run without any wait falls back to the end picture, since back() needs a vector that is
    // not empty. The reference points into result, which must outlive it.
    const DisplayPicture& picture =
        screen.atEnd || result.run->waitPictures.empty() ? result.end() : result.run->waitPictures.back();
    auto encoded = encodeScreenPng(picture);
    ASSERT_TRUE(encoded) << encoded.error();
    const std::string& png = *encoded;
    const RgbImage expected = renderPicture(picture, true);
    RgbImage image;
    ASSERT_TRUE(decoded(png, image));
    EXPECT_EQ(image.width, expected.width);
    EXPECT_EQ(image.height, expected.height);
    EXPECT_TRUE(image.pixels == expected.pixels);
    // The RGB file written before reads back the same.
    std::string rgbPng;
    ASSERT_TRUE(encodePng(expected, rgbPng));
    RgbImage before;
    ASSERT_TRUE(decoded(rgbPng, before));
    EXPECT_TRUE(before.pixels == image.pixels);

    const Chunks chunks = chunksOf(png);
    // Colour type 3 is PNG's palette type.
    EXPECT_EQ(chunks.colourType, 3);
    EXPECT_EQ(chunks.depth, screen.depth);
    const std::vector<Rgb> colours = displayColours(picture);
    // Three bytes an entry. A wrong size stops the test here, because the loop below indexes the
    // palette by the number of colours.
    ASSERT_EQ(chunks.palette.size(), 3 * colours.size());
    for (size_t i = 0; i < colours.size(); ++i)
      EXPECT_TRUE(static_cast<uint8_t>(chunks.palette[3 * i]) == colours[i].red &&
                  static_cast<uint8_t>(chunks.palette[3 * i + 1]) == colours[i].green &&
                  static_cast<uint8_t>(chunks.palette[3 * i + 2]) == colours[i].blue)
          << "palette entry " << i;
    const std::string shape = screen.shape;
    const auto colon = shape.find(':');
    EXPECT_EQ(chunks.physical, physical(static_cast<uint32_t>(std::stoul(shape.substr(0, colon))),
                                        static_cast<uint32_t>(std::stoul(shape.substr(colon + 1)))));
  }
}

// The deflate on pictures unlike the screens: noise of 256 colours (no
// match to find), long runs and rows repeated from far above (matches of
// every length and distance), odd widths whose rows end mid-byte.
TEST(PalettePng, ArbitraryPicturesReadBack) {
  // The fixed seed gives the same pictures on each run, so a failure can be repeated.
  std::mt19937 generator(19);
  std::vector<Rgb> palette;
  palette.reserve(256);
  // Red is the index itself, so no two of the 256 colours are equal.
  for (int i = 0; i < 256; ++i)
    palette.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
  for (const auto& [width, height, colours, pattern] :
       std::vector<std::tuple<int, int, size_t, int>>{{1, 1, 2, 0},
                                                      {3, 5, 2, 0},
                                                      {13, 7, 4, 1},
                                                      {321, 203, 16, 1},
                                                      {640, 200, 4, 2},
                                                      {257, 300, 256, 0},
                                                      {999, 60, 256, 2}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + ", " + std::to_string(colours) +
                 " colours, pattern " + std::to_string(pattern));
    RgbImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        size_t index = 0;
        if (pattern == 0) index = generator() % colours;                             // noise
        // The index steps every 37 pixels and every 11 rows: at x = 40, y = 12 it is 1 + 1 = 2.
        if (pattern == 1) index = static_cast<size_t>((x / 37 + y / 11)) % colours;  // runs
        // In the first 25 rows of every 50 the index depends on x and y / 25 alone, so these rows
        // are equal: y / 25 is 0 for rows 0 to 24 and 2 for rows 50 to 74. Noise fills the 25 rows
        // between.
        if (pattern == 2) index = (y % 50 < 25 ? static_cast<size_t>(x * x + y / 25) : generator()) % colours;
        image.pixels.push_back(palette[index]);
      }
    // The indices were taken modulo the same number, so each pixel's colour is in this shortened
    // palette.
    const std::vector<Rgb> used(palette.begin(), palette.begin() + static_cast<long>(colours));
    auto encoded = encodePalettePng(image, used, {3, 7});
    ASSERT_TRUE(encoded) << encoded.error();
    const std::string& png = *encoded;
    RgbImage back;
    ASSERT_TRUE(decoded(png, back));
    EXPECT_TRUE(back.pixels == image.pixels);
    EXPECT_EQ(chunksOf(png).physical, physical(3, 7));
  }
}

// What cannot be a palette PNG is refused with the reason, never written as
// a file that says something else.
TEST(PalettePng, RefusesWhatAPalettePngCannotHoldAndSaysWhy) {
  // This picture is accepted with its two colours first, so the refusals below come from what each
  // case changes.
  const RgbImage image{2, 1, {pcColour(1), pcColour(2)}};
  EXPECT_TRUE(encodePalettePng(image, {pcColour(1), pcColour(2)}, {1, 1}));
  // This palette also lacks the second pixel's colour, so the reason expected below shows that the
  // number of colours is checked before the pixels.
  const std::vector<Rgb> many(257, pcColour(1));
  const struct {
    RgbImage image;
    std::vector<Rgb> palette;
    const char* reason;
  } refused[] = {
      {image, {pcColour(1)}, "the pixel at 1,0 has a colour outside the palette"},
      {image, {}, "a palette of 0 colours (PNG holds 1 to 256)"},
      {image, many, "a palette of 257 colours (PNG holds 1 to 256)"},
      {RgbImage{0, 1, {}}, {pcColour(1)}, "an empty picture"},
  };
  for (const auto& c : refused) {
    auto png = encodePalettePng(c.image, c.palette, {1, 1});
    EXPECT_FALSE(png);
    EXPECT_EQ(png.error(), c.reason);
  }
}

// The picture shared at 4:3: every display size fills 1600 by 1200, each
// source pixel one rectangle of its own colour, the blocks in the source's
// order and of the two sizes nearest the scale (5 by 6 exactly at 320 by
// 200). Every source pixel has a colour of its own, so a block shows where
// it came from.
TEST(PalettePng, TheSharedPictureMakesEachPixelABlockAt4By3) {
  const struct {
    int width;
    int height;
    std::vector<int> firstWidths;
    std::vector<int> firstHeights;
    std::vector<int> blockWidths;  // the sizes any block may have
    std::vector<int> blockHeights;
  } sizes[] = {
      {320, 200, {5, 5, 5, 5}, {6, 6, 6, 6}, {5}, {6}},
      {640, 200, {3, 2, 3, 2}, {6, 6, 6, 6}, {2, 3}, {6}},
      {720, 350, {3, 2, 2, 2, 3}, {4, 3, 4, 3}, {2, 3}, {3, 4}},
  };
  auto colourAt = [](int x, int y) {
    return Rgb{static_cast<uint8_t>(x & 255), static_cast<uint8_t>((x >> 8) | ((y >> 8) << 4)),
               static_cast<uint8_t>(y & 255)};
  };
  // The runs of equal source indices along one edge: their lengths, or
  // nothing if an index is skipped or goes back.
  auto runsOf = [](const std::vector<int>& sources, int count) {
    std::vector<int> runs;
    int expected = 0;
    for (int source : sources) {
      if (source == expected - 1) {
        ++runs.back();
      } else if (source == expected) {
        runs.push_back(1);
        ++expected;
      } else {
        return std::vector<int>{};
      }
    }
    return expected == count ? runs : std::vector<int>{};
  };
  auto only = [](const std::vector<int>& runs, const std::vector<int>& allowed) {
    return std::all_of(runs.begin(), runs.end(), [&](int run) {
      return std::find(allowed.begin(), allowed.end(), run) != allowed.end();
    });
  };
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    RgbImage image{size.width, size.height, {}};
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) image.pixels.push_back(colourAt(x, y));
    const RgbImage scaled = scaledTo4By3(image);
    ASSERT_EQ(scaled.width, 1600);
    ASSERT_EQ(scaled.height, 1200);
    ASSERT_EQ(scaled.pixels.size(), 1600U * 1200U);
    // Which source column and row each column and row of the top-left
    // pixels came from.
    std::vector<int> columns(1600);
    std::vector<int> rows(1200);
    for (int x = 0; x < 1600; ++x)
      columns[static_cast<size_t>(x)] = scaled.at(x, 0).red | ((scaled.at(x, 0).green & 15) << 8);
    for (int y = 0; y < 1200; ++y)
      rows[static_cast<size_t>(y)] = scaled.at(0, y).blue | ((scaled.at(0, y).green >> 4) << 8);
    const std::vector<int> widths = runsOf(columns, size.width);
    const std::vector<int> heights = runsOf(rows, size.height);
    ASSERT_EQ(widths.size(), static_cast<size_t>(size.width)) << "every column once, in order";
    ASSERT_EQ(heights.size(), static_cast<size_t>(size.height)) << "every row once, in order";
    EXPECT_EQ(std::vector<int>(widths.begin(), widths.begin() + static_cast<long>(size.firstWidths.size())),
              size.firstWidths);
    EXPECT_EQ(
        std::vector<int>(heights.begin(), heights.begin() + static_cast<long>(size.firstHeights.size())),
        size.firstHeights);
    EXPECT_TRUE(only(widths, size.blockWidths));
    EXPECT_TRUE(only(heights, size.blockHeights));
    // Every pixel, not only the edges: the rectangle of its column and row.
    int wrong = 0;
    for (int y = 0; y < 1200; ++y)
      for (int x = 0; x < 1600; ++x)
        if (!(scaled.at(x, y) == colourAt(columns[static_cast<size_t>(x)], rows[static_cast<size_t>(y)])))
          ++wrong;
    EXPECT_EQ(wrong, 0) << "pixels outside their block";
  }
}

// The shared file of real screens in each display size: libpng reads it as
// 1600 by 1200, in the exact file's palette and depth, with square pixels;
// at 320 by 200 each of the exact picture's pixels is a whole 5 by 6 block.
TEST(PalettePng, TheSharedScreenPngIsTheSnapshotAt4By3) {
  const struct {
    const char* name;
    const char* keys;
    int mode;
    AdapterKind adapter;
    int width;  // of the exact picture
  } screens[] = {
      {"title, 40 columns", "", 3, AdapterKind::vga, 320},
      {"chart, 320 by 200", "150{Enter}", 3, AdapterKind::vga, 320},
      {"closing, 80 columns", "4{Enter}n", 3, AdapterKind::vga, 640},
      {"mode 6 at start-up", "4{Enter}n", 6, AdapterKind::vga, 640},
      {"mda", "4{Enter}n", 7, AdapterKind::mda, 640},
  };
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.name);
    HeadlessOptions options = testOptions();
    options.mode = screen.mode;
    options.adapter = screen.adapter;
    auto result = runStudyWith(screen.keys, options);
    const DisplayPicture& picture = result.end();
    const RgbImage exact = renderPicture(picture, true);
    ASSERT_EQ(exact.width, screen.width);
    ASSERT_EQ(exact.height, 200);
    auto encoded = encodeScreenPng4By3(picture);
    ASSERT_TRUE(encoded) << encoded.error();
    RgbImage shared;
    ASSERT_TRUE(decoded(*encoded, shared));
    ASSERT_EQ(shared.width, 1600);
    ASSERT_EQ(shared.height, 1200);
    EXPECT_TRUE(shared.pixels == scaledTo4By3(exact).pixels);
    if (exact.width == 320) {
      int wrong = 0;
      for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1600; ++x)
          if (!(shared.at(x, y) == exact.at(x / 5, y / 6))) ++wrong;
      EXPECT_EQ(wrong, 0) << "pixels outside their 5 by 6 block";
    }
    const Chunks chunks = chunksOf(*encoded);
    const Chunks exactChunks = chunksOf(*encodeScreenPng(picture));
    EXPECT_EQ(chunks.colourType, 3);
    EXPECT_EQ(chunks.depth, exactChunks.depth);
    EXPECT_EQ(chunks.palette, exactChunks.palette);
    EXPECT_EQ(chunks.physical, physical(1, 1));
  }
}
