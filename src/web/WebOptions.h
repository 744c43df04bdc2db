#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "pc/Display.h"

// What the page's address chooses, as dicestudy-headless's options of the
// same names: ?ticks=N (the clock stands still), ?adapter=, ?mode=.
struct WebOptions {
  std::optional<uint32_t> ticks;
  AdapterKind adapter = AdapterKind::vga;
  int mode = 3;
};

// Parses "--ticks N --adapter A --mode M" as the page passes them; on a
// fault returns nothing and says why.
std::optional<WebOptions> parseWebOptions(int argc, const char* const* argv, std::string& error);
