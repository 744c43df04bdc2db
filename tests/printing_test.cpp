/*
 * Checks what printing leaves on an emulated PC's screen: cursor moves, wrapping, scrolling,
 * number text, error reports and Ctrl+Break. The tests pass lambdas to runBody, which runs each as
 * a program of its own. Cells and cursor are read inside the lambda while the machine is
 * reachable, or from the returned result once the run has ended. Rows and columns count from 1,
 * and a run is 80 columns wide until setWidth changes it.
 */
#include "screen/Printing.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/Machine.h"
#include "screen/NumberText.h"
#include "screen/TextScreen.h"
#include "study/Lifecycle.h"
#include "support/ProgramFixture.h"

namespace {
// Works only during a run, because machine() throws std::logic_error once the run has ended;
// checks made afterwards use result.end() instead.
DisplayPicture now() { return machine().display.picture; }

struct Position {
  int row;
  int column;
};
Position cursor() { return {textScreen.cursorRow, textScreen.cursorColumn}; }
}  // namespace

TEST(ControlCodes, EachMovesTheCursorAsThePcDid) {
  struct Case {
    const char* name;
    int startRow, startColumn;
    std::string bytes;
    int row, column;
  };
  // All cases start on a 40-column screen. Tab stops lie 8 apart, at columns 1, 9, 17 and so on;
  // from column 37 the next would be 41, past the edge, so the cursor goes to column 1 of row 4.
  // Moving right from column 40 wraps the same way, but on rows 24 and 25 the cursor stays put.
  const Case cases[] = {
      {"tab from 1", 3, 1, "\t", 3, 9},
      {"tab from 8 writes one blank", 3, 8, "\t", 3, 9},
      {"tab from 9", 3, 9, "\t", 3, 17},
      {"tab at the row end wraps", 3, 37, "\t", 4, 1},
      {"line feed", 3, 5, "\n", 4, 1},
      {"carriage return", 3, 5, "\r", 4, 1},
      {"home", 9, 5, "\x0b", 1, 1},
      {"right", 3, 5, "\x1c", 3, 6},
      {"right from the last column", 3, 40, "\x1c", 4, 1},
      {"right at the end of row 24 stays", 24, 40, "\x1c", 24, 40},
      {"right at the end of row 25 stays", 25, 40, "\x1c", 25, 40},
      {"left", 3, 5, "\x1d", 3, 4},
      {"left from column 1", 3, 1, "\x1d", 2, 40},
      {"left at the top left stays", 1, 1, "\x1d", 1, 1},
      {"up", 3, 5, "\x1e", 2, 5},
      {"up at row 1 stays", 1, 5, "\x1e", 1, 5},
      {"down", 3, 5, "\x1f", 4, 5},
      {"down at row 24 stays", 24, 5, "\x1f", 24, 5},
      {"unnamed control code is a character", 3, 5, "\x01", 3, 6},
  };
  for (const auto& c : cases) {
    auto result = runBody([&c] {
      setWidth(40);
      moveCursor(c.startRow, c.startColumn);
      putCharacters(c.bytes);
      EXPECT_EQ(cursor().row, c.row) << c.name;
      EXPECT_EQ(cursor().column, c.column) << c.name;
    });
    EXPECT_EQ(result.standardError, "") << c.name;
  }
}

TEST(ControlCodes, TabWritesBlanksBellBeepsFormFeedClears) {
  auto result = runBody([] {
    setWidth(40);
    setTextColors(14, 1);
    moveCursor(2, 1);
    putCharacters("ab\tc");
    EXPECT_EQ(rowText(now(), 2).substr(0, 10), "ab      c ");
    // Background 1 in the high four bits and foreground 14 in the low four give 0x1E. The tab
    // after "ab" fills columns 3 to 8, so column 5 is one of its blanks and "c" lands in column 9.
    EXPECT_EQ(cellAttr(now(), 2, 5), 0x1E);  // the tab's blanks take the attribute
    putCharacters("\x07");
    EXPECT_EQ(machine().speaker.beepsQueued(), 1U);
    EXPECT_EQ(cursor().column, 10);
    putCharacters("\x01");
    EXPECT_EQ(cellChar(now(), 2, 10), '\x01');
    putCharacters("\x0c");
    EXPECT_EQ(rowText(now(), 2), std::string(40, ' '));
    EXPECT_EQ(cellAttr(now(), 25, 1), 0x1E);
    EXPECT_EQ(cursor().row, 1);
    EXPECT_EQ(cursor().column, 1);
  });
  EXPECT_EQ(result.standardError, "");
}

TEST(Printing, WrapScrollAndFitRule) {
  auto result = runBody([] {
    setWidth(40);
    // A character in the last column moves the cursor to the next row.
    moveCursor(5, 40);
    putCharacters("Z");
    EXPECT_EQ(cellChar(now(), 5, 40), 'Z');
    EXPECT_EQ(cursor().row, 6);
    EXPECT_EQ(cursor().column, 1);

    // Fit rule: 6 characters from column 35 fill 35-40; 7 start a new line.
    moveCursor(7, 35);
    printText("abcdef");
    EXPECT_EQ(rowText(now(), 7).substr(34), "abcdef");
    EXPECT_EQ(cursor().row, 8);
    EXPECT_EQ(cursor().column, 1);
    moveCursor(9, 35);
    printText("abcdefg");
    EXPECT_EQ(rowText(now(), 9), std::string(40, ' '));
    EXPECT_EQ(rowText(now(), 10).substr(0, 8), "abcdefg ");

    // Exactly 40 characters then endLine leave one empty row after them.
    moveCursor(12, 1);
    printText("0123456789012345678901234567890123456789");
    endLine();
    // The 40th character already moves the cursor to row 13, and endLine then moves it on to row
    // 14.
    EXPECT_EQ(cursor().row, 14);

    // An item longer than a row begins with a new line even from column 1.
    moveCursor(15, 1);
    printText(Text::make(std::string(41, 'q')));
    EXPECT_EQ(rowText(now(), 15), std::string(40, ' '));
    EXPECT_EQ(rowText(now(), 16), std::string(40, 'q'));

    // An empty text prints nothing and leaves the cursor.
    moveCursor(18, 4);
    printText("");
    EXPECT_EQ(cursor().column, 4);
  });
  EXPECT_EQ(result.standardError, "");
}

TEST(Printing, NewLineScrollsRows1To24AndNeverRow25) {
  auto result = runBody([] {
    setWidth(40);
    for (int row = 1; row <= 25; ++row) {
      moveCursor(row, 1);
      // Rows 1 to 25 get the letters A to Y, so a letter found later tells which row it came from.
      putCharacters(std::string(1, static_cast<char>('A' + row - 1)));
    }
    moveCursor(24, 5);
    newLine();
    EXPECT_EQ(cursor().row, 24);
    EXPECT_EQ(cursor().column, 1);
    EXPECT_EQ(cellChar(now(), 1, 1), 'B');
    EXPECT_EQ(cellChar(now(), 23, 1), 'X');
    EXPECT_EQ(cellChar(now(), 24, 1), ' ');
    EXPECT_EQ(cellChar(now(), 25, 1), 'Y');
    moveCursor(25, 3);
    newLine();
    // A new line from row 25 scrolls the same rows and brings the cursor back up to row 24, so row
    // 1 now holds C.
    EXPECT_EQ(cursor().row, 24);
    EXPECT_EQ(cellChar(now(), 1, 1), 'C');
    EXPECT_EQ(cellChar(now(), 25, 1), 'Y');
  });
  EXPECT_EQ(result.standardError, "");
}

TEST(NumberText, EveryRowOfTheTable) {
  struct Case {
    float value;
    const char* text;
  };
  // The text ends in a blank and starts with a blank or a minus sign; zero loses its sign, and .5
  // has no 0 before the point. The float's binary value is shown to 16 digits, so 0.1F gives
  // .1000000014901161. 0.001F and 1e16F take the exponent form, while 16777216 is still written
  // whole.
  const Case cases[] = {
      {7.0F, " 7 "},
      {12.0F, " 12 "},
      {9999.0F, " 9999 "},
      {10000.0F, " 10000 "},
      {16777216.0F, " 16777216 "},
      {-5.0F, "-5 "},
      {0.0F, " 0 "},
      {-0.0F, " 0 "},
      {0.5F, " .5 "},
      {2.5F, " 2.5 "},
      {0.1F, " .1000000014901161 "},
      {0.001F, " 1.000000047497451E-003 "},
      {1e16F, " 1.000000027256422E+016 "},
      {-1.5F, "-1.5 "},
      {1024.0F, " 1024 "},
      {1e20F, " 1.000000020040877E+020 "},
  };
  auto result = runBody([&cases] {
    for (const auto& c : cases) EXPECT_EQ(formatNumber(Real(c.value)).view(), c.text) << c.value;
  });
  EXPECT_EQ(result.standardError, "");
}

TEST(NumberText, InfinityAndNaNAreError6) {
  for (float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    // The error ends the run, so each value needs its own. Only the first 8 characters are
    // compared, which leaves the position out.
    auto result = runBody([bad] { printNumber(Real(bad)); });
    EXPECT_EQ(result.standardError.substr(0, 8), "Error 6 ");
  }
}

TEST(ErrorReport, OneLineOnTheScreenAndOnStandardError) {
  auto result = runBody([] {
    setWidth(40);
    // Colours other than 07h, so the attribute check below shows that the report does not take the
    // current ones.
    setTextColors(10, 1, 1);
    moveCursor(5, 1);
    raiseErrorAt(6, 104);
  });
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.standardError, "Error 6  at pgm-ctr: 104 \n");
  // endLine first, even from column 1, then the line in 07h.
  EXPECT_EQ(rowText(result.end(), 6).substr(0, 25), "Error 6  at pgm-ctr: 104 ");
  EXPECT_EQ(cellAttr(result.end(), 6, 1), 0x07);
  EXPECT_EQ(rowText(result.end(), 5), std::string(40, ' '));
}

TEST(ErrorReport, APendingFaultIsReportedFirst) {
  auto result = runBody([] {
    noteFault(6);
    noteFault(11);  // the first fault of a statement is the one kept
    // noteFault does not stop the body, so this call is reached; it finds 6 already noted and the
    // report names 6, not 5.
    raiseError(5);
  });
  EXPECT_EQ(result.standardError.substr(0, 8), "Error 6 ");
}

TEST(ErrorReport, OverflowIsReportedAtTheEndOfItsStatement) {
  auto result = runBody([] {
    Real big = 3e38F;
    Real r;
    // 3e38 times 10 is 3e39, above the largest binary32 value of about 3.4e38. Storing it in r
    // lets the body go on to print; statementEnd then reports the fault with its own position,
    // 321.
    r = Working(big) * Working(10);  // stored beyond the binary32 range
    printText("still running");
    statementEnd(Site(uint16_t{321}));
  });
  EXPECT_EQ(result.standardError, "Error 6  at pgm-ctr: 321 \n");
  EXPECT_EQ(rowText(result.end(), 1), "still running" + std::string(67, ' '));
  EXPECT_EQ(rowText(result.end(), 2), "Error 6  at pgm-ctr: 321 " + std::string(55, ' '));
}

TEST(BreakKey, BeforePrintTextEndsWithNoMessageAndEmptiesTheBuffer) {
  auto result = runBody([] {
    machine().keyboard.press({'a', 0x1E}, {});
    machine().keyboard.press(ctrlBreak.key, ctrlBreak.shift);
    machine().keyboard.press({'b', 0x30}, {});
    EXPECT_EQ(machine().keyboard.waiting(), 2U);
    printText("never shown");
    ADD_FAILURE() << "printText returned after Ctrl+Break";
  });
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.run->endReason(), EndReason::breakKey);
  // machine() can no longer be used here, so the keyboard is reached through the PC that the
  // result still holds.
  EXPECT_EQ(result.run->console().pc().keyboard.waiting(), 0U);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(rowText(result.end(), row), std::string(80, ' ')) << row;
}

TEST(BreakKey, ShiftOrAltWithCtrlBreakIsNotABreak) {
  auto result = runBody([] {
    machine().keyboard.press({0, breakScan}, {true, true, false});
    machine().keyboard.press({0, breakScan}, {true, false, true});
    // Had either press counted as a break, printText would end the run and the reason checked
    // below would be breakKey.
    printText("shown");
    EXPECT_EQ(machine().breakFlag.load(), 0);
  });
  EXPECT_EQ(result.run->endReason(), EndReason::orderly);
}
