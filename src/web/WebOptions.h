#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/KeyScript.h"
#include "frontend/MachineOptions.h"
#include "frontend/Result.h"
#include "pc/Display.h"

// What the page's address chooses, as dicestudy-headless's options of the
// same names: ?ticks=N (the clock stands still), ?adapter=, ?mode=,
// ?arithmetic= (software or detect: the browser has no x87 unit),
// ?keys= (a key script typed before the user's keys), and ?speed= (the
// speed step to start at, 0 to 7, as the window's --speed).
struct WebOptions : MachineOptions {
  std::optional<ArithmeticChoice> arithmetic;
  CheckedKeyScript keys;
  int speed = 0;
};

// Parses "--ticks N --adapter A --mode M --arithmetic K --keys S" as the
// page passes them, each value percent-encoded and each option as often as
// the address gives it (every value is checked, the last wins); on a fault
// says why.
Result<WebOptions> parseWebOptions(int argc, const char* const* argv);

// Text with each %XX as the byte it stands for; a % not followed by two hex
// digits stays as it is.
std::string percentDecoded(std::string_view text);
