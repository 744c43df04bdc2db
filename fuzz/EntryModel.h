#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/KeyScript.h"

// Fuzz bytes as keys: below 80h the character's own key, 80h-BFh a key that
// sends that byte, C0h-FFh an extended key (scan code 3Bh on: F1-F10, the
// cursor keys, ...; scan 46h with Ctrl is Ctrl+Break).
PcKeyPress keyFromByte(uint8_t byte);

// How one typed line ends.
enum class LineEnd { enter, breakKey, keysRanOut };

struct ModelLine {
  std::string text;
  LineEnd end = LineEnd::keysRanOut;
};

// The lines the number entry must read from these keys, one after another,
// up to `lines` of them: the editing rules worked out on a plain string.
std::vector<ModelLine> modelLines(const std::vector<PcKeyPress>& keys, size_t lines);
