// The terminal front end's pieces that need no terminal: key decoding,
// the replies to its queries, the cells it sends and its kitty pictures.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/Printable.h"
#include "pc/Display.h"
#include "pc/Render.h"
#include "term/Capabilities.h"
#include "term/Cells.h"
#include "term/KeyDecoder.h"
#include "term/Pictures.h"
#include "term/TermOptions.h"

namespace {
// One decoder takes all the reads in turn, so a sequence split between them is joined. The flush
// stands for the pause after the last byte, which settles a lone Esc.
std::vector<std::string> decodeAll(const std::vector<std::string>& reads, bool flush) {
  KeyDecoder decoder;
  std::vector<TermInput> inputs;
  for (const auto& bytes : reads) decoder.feed(bytes, inputs);
  if (flush) decoder.flush(inputs);
  std::vector<std::string> names;
  names.reserve(inputs.size());
  for (const auto& input : inputs) names.push_back(describe(input));
  return names;
}

struct KeyCase {
  const char* bytes;
  const char* key;
};

TEST(TermKeys, SequencesOfCommonTerminalsAreThePcKeys) {
  // The number after a semicolon is 1 plus the modifiers, Shift 1, Alt 2 and Ctrl 4, so 1;5D is
  // Ctrl+Left. Bytes 03h and 1Ch are Break and Quit here, while 13h stays an ordinary Ctrl+s.
  static const KeyCase cases[] = {
      {"a", "a"},
      {"\r", "Enter"},
      {"\x7f", "Backspace"},
      {"\x08", "Backspace"},
      {"\t", "Tab"},
      {"\x1b[Z", "Shift+Tab"},
      {"\x1b[A", "Up"},
      {"\x1b[B", "Down"},
      {"\x1b[C", "Right"},
      {"\x1b[D", "Left"},
      {"\x1bOA", "Up"},  // application cursor keys
      {"\x1b[H", "Home"},
      {"\x1b[F", "End"},
      {"\x1b[1~", "Home"},  // tmux, the Linux console
      {"\x1b[4~", "End"},
      {"\x1b[2~", "Insert"},
      {"\x1b[3~", "Delete"},
      {"\x1b[5~", "PageUp"},
      {"\x1b[6~", "PageDown"},
      {"\x1bOP", "F1"},
      {"\x1bOS", "F4"},
      {"\x1b[[A", "F1"},  // the Linux console
      {"\x1b[[E", "F5"},
      {"\x1b[15~", "F5"},
      {"\x1b[17~", "F6"},
      {"\x1b[21~", "F10"},
      {"\x1b[23~", "F11"},
      {"\x1b[24~", "F12"},
      {"\x1b[23;5~", "Ctrl+F11"},
      {"\x1b[24;5~", "Ctrl+F12"},
      {"\x1b[1;5D", "Ctrl+Left"},
      {"\x1b[1;2A", "Shift+Up"},
      {"\x1b[1;3C", "Alt+Right"},
      {"\x1bx", "Alt+x"},
      {"\x03", "Break"},
      {"\x1c", "Quit"},
      {"\x13", "Ctrl+s"},
      {"\xc3\xa0", "U+00E0"},  // à as UTF-8
  };
  // There is no flush, so each sequence must be recognised at its last byte, and as exactly one
  // input.
  for (const auto& c : cases) {
    auto names = decodeAll({c.bytes}, false);
    ASSERT_EQ(names.size(), 1U) << "bytes of " << c.key;
    EXPECT_EQ(names[0], c.key);
  }
}

TEST(TermKeys, EscAloneWaitsForThePauseAndSequencesMaySplitAcrossReads) {
  // A lone Esc is nothing until the pause has passed with nothing after it.
  EXPECT_TRUE(decodeAll({"\x1b"}, false).empty());
  EXPECT_EQ(decodeAll({"\x1b"}, true), std::vector<std::string>{"Esc"});
  // The rest of a sequence in a later read is still that sequence.
  EXPECT_EQ(decodeAll({"\x1b", "[", "2", "4~"}, false), std::vector<std::string>{"F12"});
  // The two UTF-8 bytes carry 3 and 20h, and 3 * 40h + 20h is E0h.
  EXPECT_EQ(decodeAll({"\xc3", "\xa0"}, false), std::vector<std::string>{"U+00E0"});
  // Esc typed twice, then a key: two Escs and the key.
  EXPECT_EQ(decodeAll({"\x1b\x1b"}, true), (std::vector<std::string>{"Esc", "Esc"}));
  // One read may hold several keys: the arrow's sequence ends at D, so the n after it is a key of
  // its own.
  EXPECT_EQ(decodeAll({"12\r\x1b[Dn"}, false), (std::vector<std::string>{"1", "2", "Enter", "Left", "n"}));
  // An unknown sequence is dropped whole, not typed as characters.
  EXPECT_EQ(decodeAll({"\x1b[99~x"}, false), std::vector<std::string>{"x"});
}

TEST(TermKeys, BytesThatAreNotUtf8TypeNothingAndLeaveTheKeysAfterThem) {
  struct Case {
    const char* bytes;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"\xc0\xafx", {"x"}},                      // an overlong '/'
      {"\xe0\x80\xafx", {"x"}},                  // the same in three bytes
      {"\xed\xa0\x80x", {"x"}},                  // a surrogate
      {"\xf4\x90\x80\x80x", {"x"}},              // past U+10FFFF
      {"\xf4\x8f\xbf\xbfx", {"U+10FFFF", "x"}},  // the largest there is
      {"\xe2\x82y", {"y"}},                      // cut short by a key
      {"\x80\xbfz", {"z"}},                      // continuation bytes alone
      {"\x1b\xed\xa0\x80x", {"x"}},              // Alt with a surrogate
      {"\x1b\xc3\xa0", {"Alt+U+00E0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeAll({c.bytes}, false), c.keys) << c.bytes;
  // A character cut short at the pause types nothing; the next key stands.
  EXPECT_EQ(decodeAll({"\xe2\x82"}, true), std::vector<std::string>{});
  EXPECT_EQ(decodeAll({"\xe2", "\x82", "\xac"}, false), std::vector<std::string>{"U+20AC"});
}

TEST(TermKeys, RepliesToQueriesAreNotKeysAndAreBounded) {
  EXPECT_EQ(decodeAll({"\x1b[?62;4;22c5"}, false), (std::vector<std::string>{"reply", "5"}));
  EXPECT_EQ(decodeAll({"\x1b_Gi=31;OK\x1b\\"}, false), std::vector<std::string>{"reply"});
  EXPECT_EQ(decodeAll({"\x1b[6;16;8t"}, false), std::vector<std::string>{"reply"});
  // A reply whose end never comes does not swallow the keys for ever: the
  // pause after it ends it, and the keys typed then are keys.
  std::string endless = "\x1bP" + std::string(300, 'x');
  KeyDecoder decoder;
  std::vector<TermInput> inputs;
  decoder.feed(endless, inputs);
  EXPECT_TRUE(inputs.empty());
  EXPECT_TRUE(decoder.pending()) << "the pause must be waited for";
  decoder.flush(inputs);
  EXPECT_FALSE(decoder.pending());
  decoder.feed("y", inputs);
  ASSERT_EQ(inputs.size(), 1U);
  EXPECT_EQ(describe(inputs.back()), "y");
}

// However long a sequence is, and however the reads cut it, none of its
// bytes come out as keys; what follows it does.
TEST(TermKeys, LongSequencesAndMouseReportsAreConsumedWhole) {
  const std::string digits(1000, '1');
  const std::string longString = "\x1b_G" + std::string(5000, 'A') + "\x1b\\";
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"a CSI of 1000 digits", "\x1b[" + digits + "m5", {"5"}},
      {"a CSI of 1000 digits ending in a key's letter", "\x1b[" + digits + ";5A\r", {"Enter"}},
      {"an X10 mouse report", "\x1b[M !!7", {"7"}},
      {"X10 reports with bytes past 127", "\x1b[M\xff\xc3\xa0\x1b[M#!!n", {"n"}},
      {"an SGR mouse report", "\x1b[<0;12;5M\x1b[<0;12;5m3", {"3"}},
      {"an urxvt mouse report", "\x1b[32;12;5M6", {"6"}},
      {"an APC of 5000 bytes", longString + "4", {"4"}},
      {"an OSC of 5000 bytes ended by BEL", "\x1b]" + std::string(5000, '0') + "\a2", {"2"}},
      {"a string cut short by a sequence", "\x1bP" + std::string(400, 'q') + "\x1b[A", {"Up"}},
      {"a control byte inside a CSI", "\x1b[12\r", {"Enter"}},
  };
  for (const auto& c : cases) {
    // Whole, in reads of 512 bytes as the terminal's loop reads, and byte by byte.
    for (size_t piece : {c.bytes.size(), size_t{512}, size_t{1}}) {
      std::vector<std::string> reads;
      for (size_t at = 0; at < c.bytes.size(); at += piece) reads.push_back(c.bytes.substr(at, piece));
      std::vector<std::string> keys = decodeAll(reads, false);
      // A string read whole is a reply, which is no key either.
      std::erase(keys, "reply");
      EXPECT_EQ(keys, c.keys) << c.what << ", in reads of " << piece << " bytes";
    }
  }
  // A sequence cut by a pause (a slow link): the rest, when it comes, is
  // still no key.
  KeyDecoder decoder;
  std::vector<TermInput> inputs;
  decoder.feed("\x1b[?62;", inputs);
  decoder.flush(inputs);
  decoder.feed("22c9", inputs);
  ASSERT_EQ(inputs.size(), 1U);
  EXPECT_EQ(describe(inputs[0]), "9");
}

TEST(TermCapabilities, RepliesSaySixelKittyAndTheCellSize) {
  Capabilities plain;
  // The result is true for the replies ending in c and false for the others below, even when those
  // fill in a capability.
  EXPECT_TRUE(readReply("\x1b[?1;2c", plain));
  EXPECT_FALSE(plain.sixel);
  Capabilities vt340;
  // Here 4 comes after the first number, so it does mean sixel.
  EXPECT_TRUE(readReply("\x1b[?63;1;2;4;6;9;15;22c", vt340));
  EXPECT_TRUE(vt340.sixel);
  // 4 as the terminal's class (the first number) is not sixel.
  Capabilities classFour;
  EXPECT_TRUE(readReply("\x1b[?4;6c", classFour));
  EXPECT_FALSE(classFour.sixel);
  Capabilities kitty;
  // The result is false although the reply was understood; the kitty field carries the answer.
  EXPECT_FALSE(readReply("\x1b_Gi=31;OK\x1b\\", kitty));
  EXPECT_TRUE(kitty.kitty);
  Capabilities refused;
  // An answer with the same id but an error in place of OK leaves kitty off.
  EXPECT_FALSE(readReply("\x1b_Gi=31;ENOTSUPPORTED:\x1b\\", refused));
  EXPECT_FALSE(refused.kitty);
  Capabilities cells;
  // The height comes before the width: 6;13;6 is a cell 13 high and 6 wide, the first 6 being the
  // kind of report.
  EXPECT_FALSE(readReply("\x1b[6;13;6t", cells));
  EXPECT_EQ(cells.cellWidth, 6);
  EXPECT_EQ(cells.cellHeight, 13);
  // Either argument may be null. The first decides when it says truecolor or 24bit; otherwise the
  // terminal's name counts, and 256color alone is not direct colour.
  EXPECT_EQ(colourDepthFrom("truecolor", "xterm"), ColourDepth::direct);
  EXPECT_EQ(colourDepthFrom("24bit", nullptr), ColourDepth::direct);
  EXPECT_EQ(colourDepthFrom(nullptr, "xterm-direct"), ColourDepth::direct);
  EXPECT_EQ(colourDepthFrom(nullptr, "xterm-256color"), ColourDepth::ansi16);
}

// Counts the cursor moves in what the painter sent.
int moves(const std::string& out) {
  int count = 0;
  // Skips the digits and semicolons to the letter that ends the sequence: 6;11H is a move, 93m is
  // a colour.
  for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
    size_t end = out.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && out[end] == 'H') ++count;
  }
  return count;
}

TEST(TermCells, OnlyChangedCellsAreSent) {
  CellPainter painter(ColourDepth::ansi16);
  CellGrid grid(80, 25, Cell{U' ', 7, 1});
  std::string out;
  painter.paint(grid, out);
  // The PC has blue as 1 and red as 4, ANSI the other way round, so background 1 is sent as 44.
  EXPECT_NE(out.find("\x1b[37;44m"), std::string::npos) << "light grey on blue, ANSI's order of colours";
  // Emptied so that the next check sees only what the second paint sends.
  out.clear();
  painter.paint(grid, out);
  EXPECT_EQ(out, "") << "nothing changed, nothing sent";
  // The grid takes column then row from 0, while the terminal takes row then column from 1: 10, 5
  // becomes 6;11H.
  grid.at(10, 5) = Cell{U'░', 14, 1};
  grid.at(11, 5) = Cell{U'x', 14, 1};
  grid.at(0, 24) = Cell{U'y', 12, 6};
  painter.paint(grid, out);
  // The x needs neither a move nor a colour, as it follows the shaded cell in the same colours.
  // Blue is still the background, so 93 is sent alone; the last cell changes both, and PC brown 6
  // is ANSI 43.
  EXPECT_EQ(out, "\x1b[6;11H\x1b[93m\xe2\x96\x91x\x1b[25;1H\x1b[91;43my");
  EXPECT_EQ(moves(out), 2);
}

TEST(TermCells, DirectColourIsThePcPalette) {
  CellPainter painter(ColourDepth::direct);
  CellGrid grid(1, 1, Cell{U'A', 6, 9});
  std::string out;
  painter.paint(grid, out);
  // Colour 6 is the PC's brown, with green halved to 85, and not a dark yellow of 170, 170, 0.
  EXPECT_EQ(out, "\x1b[1;1H\x1b[38;2;170;85;0;48;2;85;85;255mA");
}

// Fills the memory with spaces in grey on black, so a test sets only the cells it is about. Mode 7
// gets the monochrome adapter, other modes VGA.
DisplayPicture textPicture(int mode) {
  DisplayPicture picture;
  picture.adapter = mode == 7 ? AdapterKind::mda : AdapterKind::vga;
  picture.mode = static_cast<uint8_t>(mode);
  for (size_t i = 0; i < picture.memory.size(); i += 2) {
    picture.memory[i] = ' ';
    picture.memory[i + 1] = 0x07;
  }
  return picture;
}

TEST(TermCells, TextScreensAsCells) {
  // Forty columns: one cell a character, as a terminal's copy of its text
  // reads it.
  DisplayPicture forty = textPicture(1);
  forty.memory[0] = 0xb0;  // ░
  forty.memory[1] = 0x1e;
  forty.memory[2] = 'x';
  forty.memory[3] = 0x1e;
  forty.memory[2 * 39] = 0x82;      // é, the row's last cell
  forty.memory[2 * 39 + 1] = 0x9a;  // blinking
  CellGrid cells = textCells(forty, true);
  ASSERT_EQ(cells.columns, 40);
  ASSERT_EQ(cells.rows, 25);
  EXPECT_EQ(cells.at(0, 0), (Cell{U'░', 14, 1}));
  EXPECT_EQ(cells.at(1, 0), (Cell{U'x', 14, 1}));
  EXPECT_EQ(cells.at(39, 0), (Cell{U'é', 10, 1}));
  EXPECT_EQ(textCells(forty, false).at(39, 0), (Cell{U' ', 10, 1})) << "hidden in the blink's off phase";
  // Monochrome: reverse and bright as the monitor shows them; underline
  // (attribute 01h) is drawn as normal text.
  DisplayPicture mono = textPicture(7);
  mono.memory[0] = 'R';
  mono.memory[1] = 0x70;
  mono.memory[2] = 'B';
  mono.memory[3] = 0x0f;
  mono.memory[4] = 'U';
  mono.memory[5] = 0x01;
  CellGrid monoCells = textCells(mono, true);
  ASSERT_EQ(monoCells.columns, 80);
  EXPECT_EQ(monoCells.at(0, 0), (Cell{U'R', 0, 7}));
  EXPECT_EQ(monoCells.at(1, 0), (Cell{U'B', 15, 0}));
  EXPECT_EQ(monoCells.at(2, 0), (Cell{U'U', 7, 0}));
}

TEST(TermCells, EveryAttributeInTheWindowsColours) {
  // Each of the 256 attributes on a full block and on a space: the cell's
  // colours are the rendered picture's on both monitors.
  for (int mode : {3, 7}) {
    DisplayPicture picture = textPicture(mode);
    for (int attribute = 0; attribute < 256; ++attribute) {
      for (int half = 0; half < 2; ++half) {
        // Attribute 100 takes cells 200 and 201, which are columns 40 and 41 of row 2; all 512
        // cells fit on the screen.
        size_t cell = static_cast<size_t>(2 * attribute + half);
        picture.memory[2 * cell] = half == 0 ? 0xDB : ' ';
        picture.memory[2 * cell + 1] = static_cast<uint8_t>(attribute);
      }
    }
    CellGrid cells = textCells(picture, true);
    // Both calls are given the visible blink phase, as attributes from 80h up would otherwise
    // differ in their foreground.
    RgbImage image = renderPicture(picture, true);
    for (int attribute = 0; attribute < 256; ++attribute) {
      int block = 2 * attribute;
      int space = block + 1;
      // A cell's top left pixel is enough: a full block shows the foreground there and a space the
      // background.
      EXPECT_EQ(image.at((block % 80) * 8, (block / 80) * 8),
                pcColour(cells.at(block % 80, block / 80).foreground))
          << "mode " << mode << " attribute " << attribute;
      EXPECT_EQ(image.at((space % 80) * 8, (space / 80) * 8),
                pcColour(cells.at(space % 80, space / 80).background))
          << "mode " << mode << " attribute " << attribute;
    }
  }
}

// Gathers six bits a character and takes out a byte whenever eight are ready. "TQ==" gives 19 and
// 16, twelve bits, whose first eight are 4Dh; the four left over are dropped.
std::vector<uint8_t> unbase64(const std::string& text) {
  std::vector<uint8_t> bytes;
  uint32_t group = 0;
  int bits = 0;
  for (char c : text) {
    int value = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+'             ? 62
                : c == '/'             ? 63
                                       : -1;
    // Padding and other characters outside the alphabet are skipped.
    if (value < 0) continue;
    group = (group << 6) | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<uint8_t>(group >> bits));
    }
  }
  return bytes;
}

// A kitty picture's chunks: at most 4096 bytes of data each, all but the
// last saying more follow (m=1), the last m=0, the first with the keys;
// their data joined, or a failure.
struct KittyChunks {
  std::string firstKeys;
  std::string data;
  int chunks = 0;
};
::testing::AssertionResult readKittyChunks(const std::string& out, KittyChunks& read) {
  size_t at = 0;
  bool more = true;
  while (at < out.size()) {
    if (!more) return ::testing::AssertionFailure() << "a chunk after the last, at byte " << at;
    if (out.compare(at, 3, "\x1b_G") != 0) return ::testing::AssertionFailure() << "no APC G at byte " << at;
    const size_t semicolon = out.find(';', at);
    const size_t end = out.find("\x1b\\", at);
    if (semicolon == std::string::npos || end == std::string::npos || semicolon > end)
      return ::testing::AssertionFailure() << "chunk " << read.chunks << " is not closed";
    const std::string keys = out.substr(at + 3, semicolon - at - 3);
    if (read.chunks == 0) read.firstKeys = keys;
    more = keys.find("m=1") != std::string::npos;
    if (!more && keys.find("m=0") == std::string::npos)
      return ::testing::AssertionFailure()
             << "chunk " << read.chunks << " says neither m=1 nor m=0: " << keys;
    if (end - semicolon - 1 > 4096)
      return ::testing::AssertionFailure()
             << "chunk " << read.chunks << " holds " << end - semicolon - 1 << " bytes";
    read.data += out.substr(semicolon + 1, end - semicolon - 1);
    at = end + 2;
    ++read.chunks;
  }
  if (more)
    return ::testing::AssertionFailure()
           << "the last of " << read.chunks << " chunks (" << read.data.size()
           << " bytes of data) says more follow: the terminal would wait for ever";
  return ::testing::AssertionSuccess();
}

TEST(TermPictures, KittyPictureIsThePixelsScaledInChunks) {
  RgbImage image;
  image.width = 320;
  image.height = 200;
  image.pixels.resize(320 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      image.pixels[static_cast<size_t>(y * 320 + x)] = pcColour((x / 7 + y / 5) % 16);
  std::string out = kittyImage(image, 2, 7);
  KittyChunks read;
  ASSERT_TRUE(readKittyChunks(out, read));
  EXPECT_NE(read.firstKeys.find("i=7,s=640,v=400"), std::string::npos) << read.firstKeys;
  EXPECT_GT(read.chunks, 1);
  std::vector<uint8_t> packed = unbase64(read.data);
  std::vector<uint8_t> raw(640 * 400 * 3);
  uLongf size = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &size, packed.data(), packed.size()), Z_OK);
  ASSERT_EQ(size, raw.size());
  int faults = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) {
      Rgb want = image.at(x / 2, y / 2);
      const uint8_t* got = &raw[static_cast<size_t>((y * 640 + x) * 3)];
      if (got[0] != want.red || got[1] != want.green || got[2] != want.blue) ++faults;
    }
  }
  EXPECT_EQ(faults, 0);
  EXPECT_EQ(kittyDelete(7), "\x1b_Ga=d,d=I,q=2,i=7\x1b\\");
}

// A 48 by 48 picture whose first `noisy` bytes of colour are noise and the
// rest black: deflate keeps noise at a little over its size, so the
// encoded size follows `noisy` closely.
RgbImage noisePicture(size_t noisy) {
  RgbImage image;
  image.width = 48;
  image.height = 48;
  image.pixels.resize(48 * 48);
  uint32_t state = 12345;
  for (size_t i = 0; i < noisy && i < 3 * image.pixels.size(); ++i) {
    state = state * 1103515245U + 12345U;
    const auto byte = static_cast<uint8_t>(state >> 16);
    Rgb& pixel = image.pixels[i / 3];
    (i % 3 == 0 ? pixel.red : i % 3 == 1 ? pixel.green : pixel.blue) = byte;
  }
  return image;
}

// A picture whose data is `encoded` bytes, in its chunks.
void expectWholeChunksOf(size_t encoded) {
  // The picture of that encoded size, looked for about its noise's size
  // (by the chunks' data alone, whatever their ends say).
  std::string out;
  size_t found = 0;
  for (size_t noisy = encoded * 3 / 4 - 128; noisy < encoded * 3 / 4 && found == 0; ++noisy) {
    std::string candidate = kittyImage(noisePicture(noisy), 1, 3);
    KittyChunks joined;
    (void)readKittyChunks(candidate, joined);
    if (joined.data.size() == encoded) {
      found = noisy;
      out = std::move(candidate);
    }
  }
  ASSERT_NE(found, 0U) << "no picture of " << encoded << " encoded bytes near " << encoded * 3 / 4
                       << " noisy bytes";
  KittyChunks read;
  ASSERT_TRUE(readKittyChunks(out, read));
  EXPECT_EQ(read.chunks, static_cast<int>((encoded + 4095) / 4096));
  EXPECT_NE(read.firstKeys.find("i=3,s=48,v=48"), std::string::npos) << read.firstKeys;
  const RgbImage image = noisePicture(found);
  std::vector<uint8_t> packed = unbase64(read.data);
  std::vector<uint8_t> raw(48 * 48 * 3);
  uLongf size = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &size, packed.data(), packed.size()), Z_OK);
  ASSERT_EQ(size, raw.size());
  for (size_t i = 0; i < image.pixels.size(); ++i)
    ASSERT_TRUE(raw[3 * i] == image.pixels[i].red && raw[3 * i + 1] == image.pixels[i].green &&
                raw[3 * i + 2] == image.pixels[i].blue)
        << "pixel " << i;
}

// Where the encoded data fills its last chunk exactly, the chunk must still
// end the picture; a few bytes either side of the boundaries too.
TEST(TermPictures, KittyPictureEndsOnAChunkBoundary) {
  for (size_t encoded : {4092U, 4096U, 4100U, 8188U, 8192U, 8196U}) {
    SCOPED_TRACE(std::to_string(encoded) + " bytes encoded");
    expectWholeChunksOf(encoded);
  }
}

TEST(TermOptions, TheMachineAndTheArithmeticInTheProgramsEnvironment) {
  // The program takes the first 87 of its environment: --arithmetic's
  // choice must stand in for the process's own, not follow it.
  ::setenv("87", "F", 1);
  const char* arguments[] = {"dicestudy-term", "--adapter=MDA", "--arithmetic", "x87", "--ticks", "5"};
  auto options = parseTermOptions(6, arguments);
  ::unsetenv("87");
  ASSERT_TRUE(options) << options.error();
  EXPECT_EQ(options->machine.adapter, AdapterKind::mda);
  EXPECT_EQ(options->machine.mode, 7);
  EXPECT_EQ(options->machine.ticks, 5U);
  int eightySevens = 0;
  for (const auto& entry : options->machine.environment) {
    if (entry.rfind("87=", 0) != 0) continue;
    ++eightySevens;
    EXPECT_EQ(entry, "87=T");
  }
  EXPECT_EQ(eightySevens, 1);
  // Without --arithmetic the process's own stays.
  ::setenv("87", "F", 1);
  const char* plain[] = {"dicestudy-term"};
  auto defaults = parseTermOptions(1, plain);
  ::unsetenv("87");
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->machine.mode, 3);
  EXPECT_NE(std::find(defaults->machine.environment.begin(), defaults->machine.environment.end(), "87=F"),
            defaults->machine.environment.end());
}
// Faults in the words the headless runner uses for them, every byte of an
// argument shown printable; "--" ends the options.
TEST(TermOptions, FaultsSayWhatIsWrongInPrintableWords) {
  struct Case {
    std::vector<const char*> arguments;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {
      {{"--"}, nullptr},
      {{"--ticks", "0", "--"}, nullptr},
      {{"--", "--ticks"}, "unexpected argument '--ticks' (see --help)"},
      {{"--", "--"}, "unexpected argument '--' (see --help)"},
      {{"stray\x1b[31m"}, "unexpected argument 'stray\\x1b[31m' (see --help)"},
      {{"--bogus\x07\xff"}, "unknown option '--bogus\\x07\\xff' (see --help)"},
      {{"--graphics=\x1b]0;owned\x07"},
       "--graphics takes auto, sixel, kitty, symbols or text, not '\\x1b]0;owned\\x07'"},
      {{"--adapter", "\x1b[2J"}, "--adapter takes cga, ega, vga or mda, not '\\x1b[2J'"},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv{"dicestudy-term"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    auto options = parseTermOptions(static_cast<int>(argv.size()), argv.data());
    std::string shown = printable(c.arguments[0]);
    if (c.error == nullptr) {
      EXPECT_TRUE(options) << shown << ": " << (options ? "" : options.error());
    } else {
      ASSERT_FALSE(options) << shown;
      EXPECT_EQ(options.error(), c.error);
    }
  }
}
}  // namespace

// --speed N starts the terminal at that speed step; none is full speed.
TEST(TermOptions, TheSpeedStepToStartAt) {
  const char* slowed[] = {"dicestudy-term", "--speed=3"};
  auto options = parseTermOptions(2, slowed);
  ASSERT_TRUE(options) << options.error();
  EXPECT_EQ(options->speed, 3);
  const char* plain[] = {"dicestudy-term"};
  auto defaults = parseTermOptions(1, plain);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->speed, 0);
  const char* wrong[] = {"dicestudy-term", "--speed", "8"};
  auto refused = parseTermOptions(3, wrong);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "--speed takes a step from 0 (full speed) to 7 (the slowest), not '8'");
}
