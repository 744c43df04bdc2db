/*
 * Keeps the logical text screen in textScreen and copies cursor and attribute to the display
 * picture through showScreenState, which must follow a change to them. Mode changes go through
 * switchMode, after which loadModeParameters derives width and graphics flag from the new mode.
 * Cells are written as character and attribute bytes, or handed to the graphics screen's functions
 * in graphics mode. Rows and columns count from 1 here, but from 0 in the hardware cursor.
 */
#include "screen/TextScreen.h"

#include "runtime/Machine.h"
#include "screen/GraphicsScreen.h"

namespace {
Display& display() { return machine().display; }

// Works from displayMode alone, so that must be set first: mode 4 gives 40 columns with graphics,
// mode 7 gives 80 columns of text.
void loadModeParameters() {
  uint8_t mode = textScreen.displayMode;
  textScreen.columns = (mode <= 1 || mode == 4 || mode == 5) ? 40 : 80;
  textScreen.graphicsMode = mode >= 4 && mode <= 6;
  graphicsScreen.textColour = mode == 6 ? 1 : 3;
  // Bit 5 of the cursor's start line switches the hardware cursor off; the lower bits keep its
  // shape.
  if (!textScreen.cursorShown) display().picture.cursorStart |= 0x20;
}
}  // namespace

void showScreenState() {
  DisplayPicture& picture = display().picture;
  picture.cursorRow = static_cast<uint8_t>(textScreen.cursorRow);
  picture.cursorColumn = static_cast<uint8_t>(textScreen.cursorColumn);
  picture.cursorShown = textScreen.cursorShown;
  picture.attribute = textScreen.attribute;
}

void initScreen(bool retraceWait) {
  DisplayPicture& picture = display().picture;
  textScreen.displayMode = picture.mode;
  textScreen.startupMode = picture.mode;
  uint8_t start = picture.cursorStart;
  uint8_t end = picture.cursorEnd;
  // Monochrome text cells are 14 lines high, so a shape of 6 to 7 would stand mid-cell; 11 to 12
  // is near the bottom.
  if (picture.mode == 7 && start == 6 && end == 7) {
    start = 11;
    end = 12;
  }
  if (start == 0 && end == 0x67) {
    start = 6;
    end = 7;
  }
  // Saved before loadModeParameters sets the hiding bit in the picture, so restoreScreen brings
  // back a visible shape: 6 and 7 are kept as 0x0607.
  textScreen.startupCursorShape = static_cast<uint16_t>(start << 8 | end);
  textScreen.cursorRow = picture.hardwareCursorRow + 1;
  textScreen.cursorColumn = picture.hardwareCursorColumn + 1;
  textScreen.attribute = 0x07;
  textScreen.border = 0;
  textScreen.keyLineShown = false;
  textScreen.cursorShown = false;
  textScreen.retraceWait = retraceWait;
  loadModeParameters();
  // Needs the width just loaded: hardware column 79 becomes 80 here, then 40 on a 40-column
  // screen.
  if (textScreen.cursorColumn > textScreen.columns) textScreen.cursorColumn = textScreen.columns;
  if (picture.adapter == AdapterKind::ega || picture.adapter == AdapterKind::vga)
    display().loadStandardPalette();
  showScreenState();
}

void restoreScreen() {
  DisplayPicture& picture = display().picture;
  // Comes before any mode change, while width and attribute still describe the screen that holds
  // the key line.
  if (textScreen.keyLineShown) hideKeyLine();
  if (picture.adapter == AdapterKind::ega || picture.adapter == AdapterKind::vga)
    display().loadStandardPalette();
  picture.hardwareCursorRow = static_cast<uint8_t>(textScreen.cursorRow - 1);
  picture.hardwareCursorColumn = static_cast<uint8_t>(textScreen.cursorColumn - 1);
  picture.cursorStart = static_cast<uint8_t>(textScreen.startupCursorShape >> 8);
  picture.cursorEnd = static_cast<uint8_t>(textScreen.startupCursorShape & 0xFF);
  if (textScreen.displayMode != textScreen.startupMode) {
    display().setMode(textScreen.startupMode);
    textScreen.displayMode = textScreen.startupMode;
    // Written again after setMode, so the saved shape stands whatever the mode change did to it.
    picture.cursorStart = static_cast<uint8_t>(textScreen.startupCursorShape >> 8);
    picture.cursorEnd = static_cast<uint8_t>(textScreen.startupCursorShape & 0xFF);
    textScreen.cursorRow = 1;
    textScreen.cursorColumn = 1;
    textScreen.attribute = 0x07;
    textScreen.border = 0;
  }
  showScreenState();
}

void switchMode(uint8_t target) {
  // Asking for the current mode keeps cursor, colours and window; only the derived parameters are
  // loaded again.
  if (target != textScreen.displayMode) {
    if (!adapterCanShow(display().picture.adapter, target)) raiseError(5);
    display().setMode(target);
    textScreen.displayMode = target;
    textScreen.attribute = 0x07;
    textScreen.border = 0;
    textScreen.cursorRow = 1;
    textScreen.cursorColumn = 1;
    graphicsScreen.windowActive = false;
  }
  loadModeParameters();
  showScreenState();
  display().wrote();
}

void setTextMode(Arg colourSwitch, Site where) {
  enterSite(where);
  // The width is kept and the switch picks the odd mode: 80 columns with switch 1 gives mode 3,
  // with 0 or no switch mode 2.
  uint8_t target = textScreen.columns == 40 ? 0 : 2;
  if (colourSwitch.value_or(0) != 0) target += 1;
  if (display().picture.adapter == AdapterKind::mda) target = 7;
  switchMode(target);
}

void setWidth(int columns, Site where) {
  enterSite(where);
  // Comes before the checks, so width 80 in mode 7 is accepted and changes nothing.
  if (columns == textScreen.columns) return;
  if (columns != 40 && columns != 80) raiseError(5);
  if (textScreen.displayMode > 6) raiseError(5);
  // Indexed by the current mode, which the check above limits to 0 to 6: mode 3 goes to 1 and
  // back, while 4 and 5 both go to 6.
  static constexpr uint8_t partner[] = {2, 3, 0, 1, 6, 6, 4};
  switchMode(partner[textScreen.displayMode]);
}

void setTextColors(Arg foreground, Arg background, Arg border, Site where) {
  enterSite(where);
  if (textScreen.graphicsMode) {
    setBackgroundAndPalette(foreground, background, border, where);
    return;
  }
  if (foreground) {
    if (*foreground > 31 || *foreground < 0) raiseError(5);
    uint8_t blink = *foreground >= 16 ? 0x80 : 0;
    // Keeps the background bits and replaces the rest: foreground 26 on attribute 0x17 gives 0x10,
    // 0x0A and blink 0x80, together 0x9A.
    textScreen.attribute = static_cast<uint8_t>((textScreen.attribute & 0x70) | (*foreground & 0x0F) | blink);
    showScreenState();
  }
  if (background) {
    if (*background > 15 || *background < 0) raiseError(5);
    // Only three bits hold the background, so 9 is stored as 1; mask 0x8F keeps blink and
    // foreground.
    textScreen.attribute = static_cast<uint8_t>((textScreen.attribute & 0x8F) | ((*background & 7) << 4));
    showScreenState();
  }
  if (border) {
    if (*border > 15 || *border < 0) raiseError(5);
    textScreen.border = static_cast<uint8_t>(*border);
    display().picture.border = textScreen.border;
    display().picture.egaPaletteStandard = false;
  }
  display().wrote();
}

namespace {
// The character and attribute bytes of a text cell.
uint8_t* textCell(int row, int column) {
  // Two bytes a cell: row 2, column 1 at 80 columns is byte 160. Callers must pass a position on
  // the screen.
  return &display().picture.memory[static_cast<size_t>(((row - 1) * textScreen.columns + column - 1) * 2)];
}

void fillRow(int row, uint8_t attribute) {
  for (int column = 1; column <= textScreen.columns; ++column) {
    uint8_t* cell = textCell(row, column);
    cell[0] = ' ';
    cell[1] = attribute;
  }
}
}  // namespace

void hideKeyLine() {
  if (textScreen.keyLineShown) {
    if (textScreen.graphicsMode)
      clearGraphicsRow(25);
    else
      fillRow(25, textScreen.attribute);
  }
  textScreen.keyLineShown = false;
}

void clearScreen() {
  if (textScreen.graphicsMode) {
    clearGraphicsScreen();
  } else {
    // A shown key line owns row 25, so clearing stops above it.
    int last = textScreen.keyLineShown ? 24 : 25;
    for (int row = 1; row <= last; ++row) fillRow(row, textScreen.attribute);
  }
  textScreen.cursorRow = 1;
  textScreen.cursorColumn = 1;
  showScreenState();
  display().wrote();
}

void moveCursor(Arg row, Arg column, Site where) {
  enterSite(where);
  if (row && (*row < 1 || *row > 25)) raiseError(5);
  if (column && (*column < 1 || *column > textScreen.columns)) raiseError(5);
  int newRow = row.value_or(textScreen.cursorRow);
  // Tests the resulting row, so a call giving only a column is also refused while the cursor is on
  // the key line's row.
  if (newRow == 25 && textScreen.keyLineShown) raiseError(5);
  textScreen.cursorRow = newRow;
  textScreen.cursorColumn = column.value_or(textScreen.cursorColumn);
  showScreenState();
}

void writeCell(int row, int column, uint8_t code) {
  if (textScreen.graphicsMode) {
    drawGlyph(row, column, code);
    return;
  }
  // On a colour adapter, 80-column text memory written outside the retrace can show as snow.
  if (textScreen.retraceWait && (textScreen.displayMode == 2 || textScreen.displayMode == 3))
    Display::waitForRetrace();
  uint8_t* cell = textCell(row, column);
  cell[0] = code;
  cell[1] = textScreen.attribute;
}

// Takes the position as given, without moveCursor's range checks.
void moveCursorTo(int row, int column) {
  textScreen.cursorRow = row;
  textScreen.cursorColumn = column;
  if (textScreen.cursorShown) {
    display().picture.hardwareCursorRow = static_cast<uint8_t>(row - 1);
    display().picture.hardwareCursorColumn = static_cast<uint8_t>(column - 1);
  }
  showScreenState();
}
