#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "frontend/MachineOptions.h"
#include "frontend/Result.h"

// How the chart is drawn: the exact picture where the terminal can show
// one, or character cells that approximate it.
enum class GraphicsChoice { automatic, sixel, kitty, symbols, text };

struct TermOptions {
  // The PC as the console makes it: the process's environment, whose 87
  // --arithmetic replaces.
  MachineOptions machine;
  GraphicsChoice graphics = GraphicsChoice::automatic;
  // The speed step to start at (0 full speed to 7 the slowest).
  int speed = 0;
  bool showHelp = false;
  bool showVersion = false;
};

// Parses the command line; on a fault says why.
Result<TermOptions> parseTermOptions(int argc, const char* const* argv);

std::string termUsage();
std::string termVersion();
