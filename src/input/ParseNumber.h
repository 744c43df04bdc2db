#pragma once
#include <string_view>

#include "runtime/Working.h"

// The number at the start of the text (after blanks), in the working format
// before its rounding to a Real; 0 where no number can be read.
Working parseNumber(std::string_view text);
