#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "frontend/MachineOptions.h"
#include "pc/Display.h"

// How the chart is drawn: the exact picture where the terminal can show
// one, or character cells that approximate it.
enum class GraphicsChoice { automatic, sixel, kitty, symbols, text };

struct TermOptions {
  std::optional<uint32_t> ticks;
  int mode = -1;  // -1: the adapter's usual text mode
  AdapterKind adapter = AdapterKind::vga;
  // --arithmetic, which wins over the environment's 87.
  std::optional<ArithmeticChoice> arithmetic;
  GraphicsChoice graphics = GraphicsChoice::automatic;
  bool showHelp = false;
  bool showVersion = false;
};

// Parses the command line; on a fault returns nothing and says why.
std::optional<TermOptions> parseTermOptions(int argc, const char* const* argv, std::string& error);

std::string termUsage();
std::string termVersion();
