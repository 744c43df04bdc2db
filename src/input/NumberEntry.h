#pragma once
#include <array>
#include <cstdint>

#include "input/InputState.h"
#include "runtime/RunTimeError.h"
#include "runtime/Text.h"
#include "runtime/Working.h"

// Asks with the prompt and "? ", reads one line, returns its first number.
Real inputNumber(const Text& prompt, Site where = {});
void editLine();
