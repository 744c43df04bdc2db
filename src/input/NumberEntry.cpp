#include "input/NumberEntry.h"

#include <array>
#include <bit>
#include <string_view>

#include "input/KeyInput.h"
#include "input/ParseNumber.h"
#include "runtime/FaultErrors.h"
#include "runtime/Machine.h"
#include "screen/Printing.h"
#include "screen/TextScreen.h"

namespace {
void showCursor(bool shown) {
  DisplayPicture& picture = machine().display.picture;
  textScreen.cursorShown = shown;
  if (shown) {
    picture.cursorStart = static_cast<uint8_t>(picture.cursorStart & ~0x20);
    picture.hardwareCursorRow = static_cast<uint8_t>(textScreen.cursorRow - 1);
    picture.hardwareCursorColumn = static_cast<uint8_t>(textScreen.cursorColumn - 1);
  } else {
    picture.cursorStart = static_cast<uint8_t>(picture.cursorStart | 0x20);
  }
  showScreenState();
}

// echoedAt: where each character of the line stands on the screen, kept up
// to date as the echo scrolls the text window.
void echo(char c) {
  int row = textScreen.cursorRow;
  echoedAt[lineBuffer.length - 1] = {row, textScreen.cursorColumn};
  bool scrolls = textScreen.cursorColumn == textScreen.columns && row >= 24;
  putCharacters({&c, 1});
  if (!scrolls) return;
  // Rows 1 to 24 moved up; row 25 never moves.
  for (size_t i = 0; i < lineBuffer.length; ++i)
    if (echoedAt[i].row <= 24) --echoedAt[i].row;
}

void eraseLast() {
  --lineBuffer.length;
  EchoPosition at = echoedAt[lineBuffer.length];
  int row = textScreen.cursorRow;
  int column = textScreen.cursorColumn;
  bool leftReachesIt = column > 1 ? (at.row == row && at.column == column - 1)
                                  : (at.row == row - 1 && at.column == textScreen.columns);
  if (leftReachesIt || at.row < 1) {
    putCharacters("\x1d \x1d");
    return;
  }
  // A line begun on row 25 goes on in row 24 after its wrap scrolled the
  // window; cursor-left would reach above the line, so the character is
  // blanked where it stands.
  writeCell(at.row, at.column, ' ');
  moveCursorTo(at.row, at.column);
  machine().display.wrote();
}
}  // namespace

void editLine() {
  lineBuffer.length = 0;
  bool wasHidden = !textScreen.cursorShown;
  if (wasHidden) showCursor(true);
  for (;;) {
    Key key = readKey();
    uint8_t c = key.character;
    if (c >= 0x20 && c <= 0x7E) {
      if (lineBuffer.length < LineBuffer::capacity) {
        lineBuffer.characters[lineBuffer.length++] = static_cast<char>(c);
        echo(static_cast<char>(c));
      }
    } else if (c == 0x08 || (c == 0 && key.scan == 0x4B)) {
      if (lineBuffer.length > 0) eraseLast();
    } else if (c == 0x1B) {
      while (lineBuffer.length > 0) eraseLast();
    } else if (c == 0x0D) {
      break;
    }
  }
  if (wasHidden) showCursor(false);
}

Real inputNumber(const Text& prompt, Site where) {
  enterSite(where);
  putCharacters(prompt.bytes());
  putCharacters("? ");
  editLine();
  endLine();
  Working value = parseNumber({lineBuffer.characters.data(), lineBuffer.length});
  unsigned flags = 0;
  uint32_t bits = currentArithmetic->toBinary32(value.bits(), Rounding::nearest, flags);
  // A typed number too large for a Real is error 6, as a store is.
  if (uint16_t error = errorNumberFor(FaultingOperation::store, flags); error != 0) raiseError(error);
  return Real(std::bit_cast<float>(bits));
}
