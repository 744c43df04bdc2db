/*
 * Prints text and numbers at the cursor, obeying control codes, wrapping at the last column and
 * scrolling after row 24. printText and printNumber first move an item that does not fit to a new
 * line, then pass it to putCharacters. The cursor in textScreen is shared by all these steps.
 */
#include "screen/Printing.h"

#include <string>

#include "runtime/Machine.h"
#include "screen/GraphicsScreen.h"
#include "screen/NumberText.h"
#include "screen/TextScreen.h"

namespace {
void writeCharacter(uint8_t byte) {
  writeCell(textScreen.cursorRow, textScreen.cursorColumn, byte);
  // Wraps as soon as the last column is filled, so the cursor stays within the row and filling row
  // 24 scrolls at once.
  if (++textScreen.cursorColumn > textScreen.columns) newLine();
}

void scrollTextWindow() {
  auto& memory = machine().display.picture.memory;
  size_t rowBytes = static_cast<size_t>(textScreen.columns) * 2;
  bool wait = textScreen.retraceWait && (textScreen.displayMode == 2 || textScreen.displayMode == 3);
  // A cell is a character byte and an attribute byte. Copying upwards in ascending order reads
  // each cell before it is overwritten; row 25 is left alone.
  for (size_t i = 0; i < 23 * rowBytes; i += 2) {
    if (wait) Display::waitForRetrace();
    memory[i] = memory[i + rowBytes];
    memory[i + 1] = memory[i + rowBytes + 1];
  }
  for (size_t i = 23 * rowBytes; i < 24 * rowBytes; i += 2) {
    memory[i] = ' ';
    memory[i + 1] = textScreen.attribute;
  }
}

void fitItem(size_t length) {
  if (!itemFits(textScreen.cursorColumn, length, textScreen.columns)) newLine();
}
}  // namespace

void newLine() {
  textScreen.cursorColumn = 1;
  if (textScreen.cursorRow <= 23) {
    ++textScreen.cursorRow;
    return;
  }
  // Graphics modes scroll all 25 text rows, text modes only the first 24.
  if (textScreen.graphicsMode)
    scrollGraphicsScreen();
  else
    scrollTextWindow();
  textScreen.cursorRow = 24;
}

void putCharacters(std::string_view bytes) {
  // References, so cursor changes made by newLine and writeCharacter are seen here.
  int& row = textScreen.cursorRow;
  int& column = textScreen.cursorColumn;
  const int columns = textScreen.columns;
  for (char c : bytes) {
    auto byte = static_cast<uint8_t>(c);
    switch (byte) {
      case 7:
        machine().speaker.beep({800, 250});
        break;
      case 9:
        // Writes at least one blank: from column 3 it writes six and stops at 9. A wrap to column
        // 1 also ends the loop.
        do writeCharacter(' ');
        while ((column - 1) % 8 != 0);
        break;
      // Each code is a full new line, so the pair 13, 10 moves down twice.
      case 10:
      case 13:
        newLine();
        break;
      case 11:
        row = 1;
        column = 1;
        break;
      case 12:
        clearScreen();
        break;
      case 28:
        // Moving right wraps to the next row but does not scroll: at the end of row 24 the cursor
        // stays.
        if (column < columns)
          ++column;
        else if (row < 24) {
          column = 1;
          ++row;
        }
        break;
      case 29:
        if (column > 1)
          --column;
        else if (row > 1) {
          column = columns;
          --row;
        }
        break;
      case 30:
        if (row > 1) --row;
        break;
      case 31:
        if (row < 24) ++row;
        break;
      default:
        writeCharacter(byte);
        break;
    }
  }
  moveCursorTo(row, column);
  machine().display.wrote();
}

void endLine() { putCharacters("\r"); }

void printText(const Text& text, Site where) {
  enterSite(where);
  honourBreak();
  fitItem(text.length());
  putCharacters(text.bytes());
}

void printNumber(const Working& value, Site where) {
  enterSite(where);
  honourBreak();
  // Formatted first because the fit needs the length; an infinity or NaN raises its error before
  // anything is printed.
  NumberText number = formatNumber(value);
  fitItem(number.length());
  putCharacters(number.view());
}
