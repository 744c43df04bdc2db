#pragma once
#include <cstdint>

#include "runtime/WorkingTypes.h"

// The text screen as the printing and mode operations keep it.
struct TextScreen {
  uint8_t displayMode = 3;
  uint8_t startupMode = 3;
  uint16_t startupCursorShape = 0x0607;
  uint8_t columns = 80;
  bool graphicsMode = false;
  uint8_t attribute = 0x07;
  uint8_t border = 0;
  int cursorRow = 1;
  int cursorColumn = 1;
  bool keyLineShown = false;
  bool cursorShown = false;
  bool retraceWait = false;
};

// The colours and world window of the 320 by 200 graphics screen.
struct GraphicsScreen {
  uint8_t backgroundColour = 0;
  uint8_t palette = 1;
  bool brightColours = true;
  uint8_t textColour = 3;
  bool windowActive = false;
  Real windowXMin;
  Real windowYMin;
  Real xScale;
  Real yScale;
};

// What the screen layer changes while the program runs.
struct ScreenState {
  TextScreen text;
  GraphicsScreen graphics;
};

// One record at a fixed address, not one passed by pointer: the fast loop
// draws through it without a load of where the record is.
extern ScreenState screenState;

inline constexpr TextScreen& textScreen = screenState.text;
inline constexpr GraphicsScreen& graphicsScreen = screenState.graphics;

// Every field to its start value, as before a run.
void resetScreenState();
