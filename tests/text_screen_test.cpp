/*
 * Runs small statement bodies against a headless machine to check text-mode switching, colours and
 * cursor moves. Each body goes through runBody, changes the machine, and is judged twice: inside,
 * by the displayed picture and the textScreen state, and afterwards, by the error text of the
 * finished run. A rejected argument ends up as "Error 5 " in that text, so bodies expected to fail
 * make the bad call last.
 */
#include <gtest/gtest.h>

#include "runtime/Machine.h"
#include "screen/Printing.h"
#include "screen/TextScreen.h"
#include "study/Lifecycle.h"
#include "support/ProgramFixture.h"

namespace {
// Returns a copy, so each call is a fresh snapshot and writing to it would not reach the screen.
DisplayPicture now() { return machine().display.picture; }

// Fills every cell of the current text screen with 'x' so clearing shows.
void scribble() {
  auto& memory = machine().display.picture.memory;
  // Even offsets hold characters and odd ones attributes; 4000 bytes are 80 x 25 cells of two
  // bytes, so the colours stay as they were.
  for (size_t i = 0; i < 4000; i += 2) memory[i] = 'x';
}
}  // namespace

TEST(ModeSwitch, SameModeKeepsEverythingAndNewModeClears) {
  auto result = runBody([] {
    // Foreground 14 (0xE) and background 2 make attribute 0x2E; the border is kept apart from it.
    setTextColors(14, 2, 3);
    scribble();
    moveCursor(5, 7);
    setTextMode(1);  // 80 columns with colour: mode 3, already shown
    EXPECT_EQ(now().mode, 3);
    EXPECT_EQ(cellChar(now(), 1, 1), 'x');
    EXPECT_EQ(textScreen.attribute, 0x2E);
    EXPECT_EQ(textScreen.border, 3);
    EXPECT_EQ(textScreen.cursorRow, 5);

    setWidth(40);  // partner of 3 is 1: cleared, colours and cursor reset
    EXPECT_EQ(now().mode, 1);
    EXPECT_EQ(textScreen.columns, 40);
    EXPECT_EQ(cellChar(now(), 1, 1), ' ');
    EXPECT_EQ(cellAttr(now(), 25, 40), 0x07);
    EXPECT_EQ(textScreen.attribute, 0x07);
    EXPECT_EQ(now().border, 0);
    EXPECT_EQ(textScreen.cursorRow, 1);
    EXPECT_EQ(textScreen.cursorColumn, 1);

    scribble();
    setWidth(40);  // same width: nothing happens
    EXPECT_EQ(cellChar(now(), 3, 3), 'x');
    setTextMode();  // no colour switch in 40 columns: mode 0, cleared
    EXPECT_EQ(now().mode, 0);
    EXPECT_EQ(cellChar(now(), 3, 3), ' ');
    // Changing the width keeps the colour choice: 0 becomes 2 here, as 1 becomes 3 below.
    setWidth(80);
    EXPECT_EQ(now().mode, 2);
    setWidth(40);
    setTextMode(1);
    EXPECT_EQ(now().mode, 1);
    scribble();
    setWidth(80);  // from mode 1: mode 3, cleared
    EXPECT_EQ(now().mode, 3);
    EXPECT_EQ(cellChar(now(), 10, 10), ' ');
  });
  EXPECT_EQ(result.status, 0);
  // A run stopped by an error also has status 0, so the empty error text is what proves the body
  // succeeded.
  EXPECT_EQ(result.standardError, "");
}

TEST(ModeSwitch, BadWidthsAndMonochromeFailWithError5) {
  struct Case {
    const char* name;
    AdapterKind adapter;
    int mode;
    // A plain function pointer: the lambdas in the table cannot capture anything.
    void (*body)();
  };
  const Case cases[] = {
      {"width 20", AdapterKind::vga, 3, [] { setWidth(20); }},
      {"width 40 on mda", AdapterKind::mda, 7, [] { setWidth(40); }},
      {"mode 7 on a colour adapter", AdapterKind::cga, 3, [] { switchMode(7); }},
      {"colour mode on mda", AdapterKind::mda, 7, [] { switchMode(1); }},
  };
  for (const auto& c : cases) {
    HeadlessOptions options = testOptions();
    options.adapter = c.adapter;
    options.mode = c.mode;
    auto result = runBody(c.body, options);
    EXPECT_EQ(result.status, 0) << c.name;
    // The eighth character is the space after the 5, which keeps an error such as 53 from passing.
    EXPECT_EQ(result.standardError.substr(0, 8), "Error 5 ") << c.name;
  }
  HeadlessOptions mono = testOptions();
  mono.adapter = AdapterKind::mda;
  mono.mode = 7;
  auto result = runBody(
      [] {
        // Unlike switchMode(1), which fails on this adapter, this request leaves mode 7 in place
        // without an error.
        setTextMode(1);
        EXPECT_EQ(now().mode, 7);
      },
      mono);
  EXPECT_EQ(result.standardError, "");
}

TEST(TextColors, AppliesInOrderAndStopsAtTheFirstBadArgument) {
  auto bad = runBody([] {
    setTextColors(10, 1, 1);
    EXPECT_EQ(textScreen.attribute, 0x1A);
    EXPECT_EQ(now().border, 1);
    setTextColors(32, 1, 1);
  });
  EXPECT_EQ(bad.standardError.substr(0, 8), "Error 5 ");
  // The background fails after the foreground was applied; the border
  // step never runs.
  auto partial = runBody([] {
    setTextColors(7, 0, 0);
    setTextColors(12, 17, 1);
  });
  EXPECT_EQ(partial.standardError.substr(0, 8), "Error 5 ");
  // Still the 0 of the first call; the second would have made it 1.
  EXPECT_EQ(partial.end().border, 0);

  auto result = runBody([] {
    setTextColors(12, 0, 0);
    uint8_t before = textScreen.attribute;
    EXPECT_EQ(before, 0x0C);
    // 26 - 16 = 10 (0xA), plus the blink bit 0x80, gives 0x8A.
    setTextColors(26);  // 16 to 31: colour minus 16, blinking
    EXPECT_EQ(textScreen.attribute, 0x8A);
    // 9 acts as 1, adding 0x10; with the foreground omitted, colour and blink stay, so 0x8A
    // becomes 0x9A.
    setTextColors(std::nullopt, 9);  // backgrounds 8 to 15 act as 0 to 7
    EXPECT_EQ(textScreen.attribute, 0x9A);
    setTextColors(15, 1, 1);
    EXPECT_EQ(textScreen.attribute, 0x1F);
    clearScreen();
    EXPECT_EQ(cellAttr(now(), 25, 80), 0x1F);
    EXPECT_EQ(textScreen.cursorRow, 1);
  });
  EXPECT_EQ(result.standardError, "");
}

TEST(MoveCursor, RangeChecks) {
  // Column 41 is out of range because the body first sets 40 columns.
  const std::pair<int, int> bad[] = {{26, 1}, {0, 1}, {1, 0}, {1, 41}};
  for (const auto& cell : bad) {
    int row = cell.first;
    int column = cell.second;
    auto result = runBody([row, column] {
      setWidth(40);
      moveCursor(row, column);
    });
    EXPECT_EQ(result.standardError.substr(0, 8), "Error 5 ") << row << "," << column;
  }
  auto ok = runBody([] {
    setWidth(40);
    moveCursor(25, 1);
    EXPECT_EQ(textScreen.cursorRow, 25);
    // An omitted row keeps the current one.
    moveCursor(std::nullopt, 40);
    EXPECT_EQ(textScreen.cursorRow, 25);
    EXPECT_EQ(textScreen.cursorColumn, 40);
  });
  EXPECT_EQ(ok.standardError, "");
}
