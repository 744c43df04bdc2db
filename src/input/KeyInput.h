#pragma once
#include "pc/Keyboard.h"
#include "runtime/RunTimeError.h"
#include "runtime/Text.h"

// Waits for a key; honours the break key before every look at the keyboard.
Key readKey();
// The waiting key as a text (empty, one byte, or 0 and the scan code).
Text pollKey(Site where = {});
