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
  // The class the device attributes give (1 a VT100, 6 a VT102, 62 to 65
  // the VT220 to the VT500), 0 before any answer.
  int deviceClass = 0;
};

// The queries sent at start: the cell size (XTWINOPS 16), then the primary
// device attributes, which every terminal answers, so that its reply ends
// the wait.
constexpr std::string_view cellAndDeviceQueries = "\x1b[16t\x1b[c";
// The kitty graphics query, sent only where the first answer says the
// terminal reads strings it does not know (see mayAskKitty), again with the
// device attributes to end the wait.
constexpr std::string_view kittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";

// Reads what one reply says; returns true for the device attributes,
// the last reply.
bool readReply(const std::string& reply, Capabilities& capabilities);

// COLORTERM and TERM: 24-bit colour where either says so.
ColourDepth colourDepthFrom(const char* colorterm, const char* term);
