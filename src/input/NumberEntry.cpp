#include "input/NumberEntry.h"

#include <bit>
#include <string_view>

#include "input/KeyInput.h"
#include "input/ParseNumber.h"
#include "runtime/Machine.h"
#include "screen/TextScreen.h"

LineBuffer lineBuffer;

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

void eraseLast() {
  --lineBuffer.length;
  putCharacters("\x1d \x1d");
}
}  // namespace

void editLine() {
  lineBuffer.length = 0;
  lineBuffer.readPosition = 0;
  bool wasHidden = !textScreen.cursorShown;
  if (wasHidden) showCursor(true);
  for (;;) {
    Key key = readKey();
    uint8_t c = key.character;
    if (c >= 0x20 && c <= 0x7E) {
      if (lineBuffer.length < LineBuffer::capacity) {
        lineBuffer.characters[lineBuffer.length++] = static_cast<char>(c);
        char echo = static_cast<char>(c);
        putCharacters({&echo, 1});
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
  uint32_t bits = arithmetic->toBinary32(value.bits, Rounding::nearest, flags);
  if (flags & overflowFault) raiseError(6);
  return Real(std::bit_cast<float>(bits));
}
