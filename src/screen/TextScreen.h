#pragma once
#include <cstdint>
#include <optional>

#include "runtime/RunTimeError.h"
#include "runtime/Working.h"
#include "screen/ScreenState.h"

using Arg = std::optional<int>;

void initScreen(bool retraceWait);
void restoreScreen();
// Switches the display to a mode with the clearing rules of a mode change.
void switchMode(uint8_t target);
void setTextMode(Arg colourSwitch = std::nullopt, Site where = {});
void setWidth(int columns, Site where = {});
void setTextColors(Arg foreground, Arg background = std::nullopt, Arg border = std::nullopt, Site where = {});
void hideKeyLine();
void clearScreen();
void moveCursor(Arg row, Arg column = std::nullopt, Site where = {});

// One character at a cell, in the current attribute (or the graphics text
// colour), without moving the cursor; 80-column writes wait for the retrace.
void writeCell(int row, int column, uint8_t code);
// The cursor to a cell, with the display cursor following while shown.
void moveCursorTo(int row, int column);

// Cursor, attribute and the like as the front ends see them.
void showScreenState();
