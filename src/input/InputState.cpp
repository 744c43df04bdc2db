/*
 * Defines the input state and resets it in place, so the references lineBuffer and echoedAt stay
 * valid.
 */
#include "input/InputState.h"

InputState inputState;

void resetInputState() { inputState = InputState{}; }
