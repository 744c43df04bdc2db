#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "term/Cells.h"
#include "term/KeyDecoder.h"

// What the terminal can draw, as it answered our queries and as its
// environment names it.
struct Capabilities {
  bool sixel = false;
  bool kitty = false;
  ColourDepth colours = ColourDepth::ansi16;
  // A cell's size in pixels, 0 when the terminal did not say.
  int cellWidth = 0;
  int cellHeight = 0;
};

// The queries sent at start: the kitty graphics query, the cell size
// (XTWINOPS 16) and the primary device attributes last, which every
// terminal answers, so its reply ends the wait.
constexpr std::string_view capabilityQueries = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[c";

// Reads what one reply says; returns true for the device attributes,
// the last reply.
bool readReply(const std::string& reply, Capabilities& capabilities);

// COLORTERM and TERM: 24-bit colour where either says so.
ColourDepth colourDepthFrom(const char* colorterm, const char* term);
