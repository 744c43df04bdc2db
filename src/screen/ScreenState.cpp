/*
 * Holds the one screen record; a reset assigns over it in place, so references to it stay valid.
 */
#include "screen/ScreenState.h"

ScreenState screenState;

void resetScreenState() { screenState = ScreenState{}; }
