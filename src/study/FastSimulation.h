#pragma once
#include <array>
#include <cstdint>

#include "runtime/Working.h"

// Which loop runs a study's throws. The statement-by-statement loop in
// Simulation.cpp is the reference; the fast loop draws the same screen.
struct ThrowLoopSettings {
  bool fast = true;
  // Called after every throw, the screen and the study's variables as the
  // statement-by-statement loop leaves them there; for the tests.
  void (*afterThrow)() = nullptr;
  // The first throw the fast loop leaves to the statement-by-statement
  // loop; it never goes past 2^49, below which a throw number prints as its
  // digits alone.
  uint64_t handOverAt = uint64_t{1} << 49;
  // The throws the fast loop made in the latest study.
  uint64_t fastThrowsMade = 0;
};
extern ThrowLoopSettings throwLoopSettings;

// Runs the throws from throwNumber on as the statement-by-statement loop
// would, and returns with throwNumber the next throw: past the last one, or
// earlier where the throw number needs a text only the formatter makes.
// Ends the program at a counter print like that loop on Ctrl+Break or close.
void runFastThrows(Real& throwNumber, std::array<Real, 13>& sumCounts);
void runFastThrows(Working& throwNumber, std::array<Working, 13>& sumCounts);
