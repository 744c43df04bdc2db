/*
 * Runs number parsing, the line editor and key polling inside a headless program fed by a key
 * script, then checks values, the cursor and screen pictures. Each test body runs to its end or
 * until the script is used up, and its results come back through captured variables. A picture is
 * taken at each wait for a key, so wait(0) is the screen before the first key and wait(n) the
 * screen after n keys; the indices below come from counting the script's keys.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "input/KeyInput.h"
#include "input/NumberEntry.h"
#include "input/ParseNumber.h"
#include "runtime/Machine.h"
#include "screen/TextScreen.h"
#include "support/ProgramFixture.h"

namespace {
// The value a typed line gives, as a Real (NaN marks the overflow error).
float typed(const std::string& line) {
  float value = 0;
  runBody([&] {
    // The parser's result has a wider range than a Real, so overflow shows only in the flags of
    // the narrowing: 1E306 parses and then overflows here, while 1E307 already comes out of the
    // parser as 0.
    Working w = parseNumber(line);
    unsigned flags = 0;
    uint32_t bits = currentArithmetic->toBinary32(w.bits(), Rounding::nearest, flags);
    value = (flags & overflowFault) ? std::numeric_limits<float>::quiet_NaN() : std::bit_cast<float>(bits);
  });
  return value;
}

// Fills a text out to a 40-column row. The text may hold at most 40 characters, as a longer one
// would wrap the unsigned subtraction round to a huge count.
std::string padded(const std::string& text) { return text + std::string(40 - text.size(), ' '); }
}  // namespace

TEST(ParseNumber, EveryTypedLineOfTheTable) {
  const float overflow = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* line;
    float value;
  };
  const Case cases[] = {
      {"   7", 7},
      {"+7", 7},
      {"-5", -5},
      {".5", 0.5F},
      {"5.", 5},
      {"12abc", 12},
      {"abc", 0},
      {"1 000", 1},
      {"1,5", 1},
      {"1.5", 1.5F},
      {"1.2.3", 1.2F},
      {"2.5E1", 25},
      {"1d2", 100},
      {"1e2", 100},
      {"1D+2", 100},
      {"1E", 0},
      {"1E+", 0},
      {"-", 0},
      {".", 0},
      {"", 0},
      {"&H1F", 31},
      {"&h1f", 31},
      {"&17", 15},
      {"&O17", 15},
      {"&Q17", 15},
      {"&B101", 5},
      {"&HFFFF", -1},
      {"&H8000", -32768},
      {"&H10000", 0},
      {"&H", 0},
      {"&", 0},
      {"&8", 0},
      {"-&H10", 0},
      {"&B102", 2},
      {"123456789012345678", 123456789012345678.0F},
      {"1234567890123456789", 0},
      {"000000000000000001", 1},
      {"3.4028235E38", std::numeric_limits<float>::max()},
      {"3.4028236E38", overflow},
      {"1E39", overflow},
      {"-1E39", overflow},
      {"1E306", overflow},
      {"1E307", 0},
      {"1E325", 0},
      {"1E-400", 0},
      {"1E-324", 0},
      {"0.1", 0.1F},
      {"1E-45", std::numeric_limits<float>::denorm_min()},
      {"1E-40", 1e-40F},  // the nearest denormal, 000116C2h
  };
  for (const auto& c : cases) {
    float got = typed(c.line);
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(got)) << c.line;
    } else {
      // Comparing bits tells -0 from 0, which an ordinary float comparison would not, and holds
      // denormals to their last bit.
      EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(c.value)) << c.line << " gave " << got;
    }
  }
}

TEST(LineEditor, EchoEraseAndIgnoredKeys) {
  float value = 0;
  auto result = runBody(
      [&] {
        setWidth(40);
        moveCursor(5, 1);
        value = inputNumber("Quanti lanci").value;
        EXPECT_EQ(textScreen.cursorRow, 6);
        EXPECT_EQ(textScreen.cursorColumn, 1);
      },
      testOptions("4{Tab}{Right}{Delete}{Home}{F1}{Up}9{Backspace}{Left}27{Enter}"));
  // The Backspace takes the 9 and Left takes the 4, so 27 is typed into an empty line.
  EXPECT_EQ(value, 27.0F);
  // While typing, the cursor stands after the echo and is shown.
  const DisplayPicture& typing = result.wait(1);
  EXPECT_EQ(rowText(typing, 5), padded("Quanti lanci? 4"));
  EXPECT_TRUE(typing.cursorShown);
  // The hardware column counts from 0: 14 characters of question and one digit fill columns 0 to
  // 14.
  EXPECT_EQ(typing.hardwareCursorColumn, 15);
  // Tab, Right, Delete, Home, F1 and Up change nothing.
  for (size_t wait = 2; wait <= 7; ++wait) EXPECT_EQ(result.wait(wait).memory, typing.memory) << wait;
  EXPECT_EQ(rowText(result.wait(9), 5), padded("Quanti lanci? 4"));  // 9 typed, then erased
  EXPECT_EQ(rowText(result.wait(10), 5), padded("Quanti lanci? "));  // Left erases like Backspace
  EXPECT_FALSE(result.end().cursorShown);
  EXPECT_FALSE(result.end().hardwareCursorVisible());
}

TEST(LineEditor, EscErasesAllAndEmptyLineKeysDoNothing) {
  // Starts away from 0, so that the 0 checked below must come from the empty entry.
  float value = -1;
  auto result =
      runBody([&] { value = inputNumber("Q").value; }, testOptions("{Backspace}{Esc}123{Esc}{Enter}"));
  EXPECT_EQ(value, 0.0F);
  EXPECT_EQ(result.wait(1).memory, result.wait(0).memory);
  EXPECT_EQ(result.wait(2).memory, result.wait(0).memory);
  EXPECT_EQ(result.wait(6).memory, result.wait(0).memory);  // after Esc the row is as before
}

TEST(LineEditor, EraseAcrossTheLineBreakAndTheFullLine) {
  // More digits than the line holds: the last 45 are dropped, yet each still takes a wait.
  std::string keys(300, '1');
  keys += "{Backspace}{Enter}";
  float value = 0;
  size_t length = 0;
  auto result = runBody(
      [&] {
        setWidth(40);
        moveCursor(2, 1);
        value = inputNumber("Q").value;
        length = lineBuffer.length;
      },
      testOptions(keys));
  // 255 characters are taken; the Backspace removes the 255th.
  EXPECT_EQ(length, 254U);
  EXPECT_EQ(value, 0.0F);  // 254 digits break the 18-digit limit
  // "Q? " and 255 digits fill rows 2 to 8 and column 18 of row 8.
  const DisplayPicture& full = result.wait(256);
  // 3 + 255 = 258 characters are six full rows of 40 and 18 more.
  EXPECT_EQ(rowText(full, 8), padded(std::string(18, '1')));
  EXPECT_EQ(full.cursorRow, 8);
  EXPECT_EQ(full.cursorColumn, 19);
  // Backspace at the start of a row goes back across the break.
  auto across = runBody(
      [&] {
        setWidth(40);
        moveCursor(2, 1);
        value = inputNumber("Quanti lanci").value;
      },
      testOptions(std::string(26, '2') + "{Backspace}{Backspace}{Enter}"));
  // The question's 14 characters and 26 digits fill row 2 exactly, so the cursor has already
  // wrapped before the first Backspace.
  const DisplayPicture& before = across.wait(26);
  EXPECT_EQ(before.cursorRow, 3);
  EXPECT_EQ(before.cursorColumn, 1);
  const DisplayPicture& after = across.wait(27);
  EXPECT_EQ(rowText(after, 2), padded("Quanti lanci? " + std::string(25, '2')));
  EXPECT_EQ(after.cursorRow, 2);
  EXPECT_EQ(after.cursorColumn, 40);
}

TEST(LineEditor, ALineEndingInTheLastColumnLeavesAnEmptyRow) {
  auto result = runBody(
      [] {
        setWidth(40);
        moveCursor(2, 1);
        (void)inputNumber("Quanti lanci");
        // The 26th digit had already wrapped the cursor to row 3, so Enter moves on to row 4 and
        // row 3 stays blank.
        EXPECT_EQ(textScreen.cursorRow, 4);
      },
      testOptions(std::string(26, '3') + "{Enter}"));
  EXPECT_EQ(result.standardError, "");
}

TEST(PollKey, TextsOfKeys) {
  struct Case {
    const char* keys;
    std::string text;
  };
  // A key with a character gives that one byte; a key without one gives a zero byte and its scan
  // code. Those texts need an explicit length because the zero would end a C string.
  const Case cases[] = {
      {"s", "s"},
      {"S", "S"},
      {"{Enter}", "\r"},
      {"{Esc}", "\x1b"},
      {"{Ctrl+C}", "\x03"},
      {"{F1}", std::string("\0\x3b", 2)},
      {"{Left}", std::string("\0\x4b", 2)},
  };
  for (const auto& c : cases) {
    std::string seen;
    runBody(
        [&] {
          Text key = pollKey();
          seen = std::string(key.bytes());
        },
        testOptions(c.keys));
    EXPECT_EQ(seen, c.text) << c.keys;
  }
  EXPECT_TRUE(textEquals(Text(""), Text()));
  EXPECT_FALSE(textEquals(Text("s"), Text("S")));
  EXPECT_TRUE(textEquals(Text::make("s"), Text("s")));
}

TEST(LineEditor, BackspaceAfterAWrapFromRow25ErasesOnlyTheLine) {
  auto result = runBody(
      [] {
        setWidth(40);
        // A cell takes two bytes, the character first. This mark shows whether an erase strays:
        // the scroll carries it to row 23, column 40, just where stepping back from the wrapped
        // cursor would land.
        machine().display.picture.memory[(23 * 40 + 39) * 2] = '!';  // row 24, column 40
        moveCursor(25, 1);
        (void)inputNumber("");
      },
      testOptions(std::string(38, '7') + "{Backspace}{Backspace}9{Enter}"));
  // "? " and 38 digits fill row 25; the last digit's wrap scrolled rows 1-24.
  const DisplayPicture& wrapped = result.wait(38);
  // Row 25 lies outside the scrolled rows, so the cursor wraps to row 24 while the typed line
  // stays below it. The erase has to go back to row 25, not to the row above the cursor.
  EXPECT_EQ(wrapped.cursorRow, 24);
  EXPECT_EQ(cellChar(wrapped, 23, 40), '!');
  EXPECT_EQ(rowText(wrapped, 25), "? " + std::string(38, '7'));
  const DisplayPicture& erased = result.wait(39);
  EXPECT_EQ(cellChar(erased, 23, 40), '!');
  EXPECT_EQ(rowText(erased, 25), "? " + std::string(37, '7') + " ");
  EXPECT_EQ(erased.cursorRow, 25);
  EXPECT_EQ(erased.cursorColumn, 40);
  const DisplayPicture& again = result.wait(40);
  EXPECT_EQ(rowText(again, 25), "? " + std::string(36, '7') + "  ");
  EXPECT_EQ(again.cursorColumn, 39);
}

TEST(LineEditor, BackspaceAfterAWrapFromRow24ErasesOnTheRowAbove) {
  // Ten rejected answers bring the question to row 24; an answer that fills
  // the row scrolls the window, so its last digit now stands on row 23.
  std::string keys;
  for (int i = 0; i < 10; ++i) keys += "0{Enter}";
  keys += std::string(26, '2') + "{Backspace}5{Backspace}";
  auto result = runStudyWith(keys);
  // Each rejected answer is two keys, so after 20 keys the eleventh question stands here.
  const DisplayPicture& asked = result.wait(20);
  EXPECT_EQ(rowText(asked, 24), padded("Quanti lanci? "));
  const DisplayPicture& wrapped = result.wait(46);
  // Unlike a line on row 25, this one lies inside the scrolled rows and moves up with them, so its
  // erase belongs on row 23.
  EXPECT_EQ(rowText(wrapped, 23), "Quanti lanci? " + std::string(26, '2'));
  EXPECT_EQ(rowText(wrapped, 24), padded(""));
  EXPECT_EQ(wrapped.cursorRow, 24);
  EXPECT_EQ(wrapped.cursorColumn, 1);
  const DisplayPicture& erased = result.wait(47);
  EXPECT_EQ(cellChar(erased, 23, 40), ' ');
  EXPECT_EQ(rowText(erased, 23), padded("Quanti lanci? " + std::string(25, '2')));
  EXPECT_EQ(erased.cursorRow, 23);
  EXPECT_EQ(erased.cursorColumn, 40);
  EXPECT_EQ(erased.hardwareCursorRow, 22);
  EXPECT_EQ(erased.hardwareCursorColumn, 39);
  // A digit typed there goes to row 23 again, and is erased from there.
  const DisplayPicture& retyped = result.wait(48);
  EXPECT_EQ(cellChar(retyped, 23, 40), '5');
  EXPECT_EQ(retyped.cursorRow, 24);
  EXPECT_EQ(retyped.cursorColumn, 1);
  const DisplayPicture& again = result.wait(49);
  EXPECT_EQ(again.memory, erased.memory);
  EXPECT_EQ(again.cursorRow, 23);
  EXPECT_EQ(again.cursorColumn, 40);
}

TEST(TypeAhead, FifteenKeysWaitAndTheSixteenthIsLost) {
  // Typed before the program asks: the buffer keeps one slot free, as the
  // PC's does, so the entry echoes the first fifteen.
  HeadlessRun run(testOptions());
  for (char c : std::string("123456789abcdefg"))
    run.console().pc().keyboard.press({static_cast<uint8_t>(c), 0}, {});
  EXPECT_EQ(run.console().pc().keyboard.waiting(), 15U);
  EXPECT_EQ(runBounded(run), 0);
  ASSERT_GE(run.waits(), 1);
  // The program first waits once the buffer is empty, so this picture already holds all fifteen
  // echoed keys, and the g is missing.
  EXPECT_EQ(rowText(run.waitPictures.at(0), 14), padded("Quanti lanci? 123456789abcdef"));
  EXPECT_EQ(run.waitPictures.at(0).cursorColumn, 30);
}
