#pragma once
#include <cstdint>

// The 8 by 8 code page 437 character set: 8 bytes a glyph, top row first,
// bit 7 the leftmost dot.
extern const uint8_t cp437Font[256][8];
