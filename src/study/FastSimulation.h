#pragma once
#include <array>
#include <cstdint>

#include "runtime/Working.h"

// Runs the throws from throwNumber on as the statement-by-statement loop
// would, and returns with throwNumber the next throw: past the last one, or
// earlier where the throw number needs a text only the formatter makes.
// Ends the program at a counter print like that loop on Ctrl+Break or close.
void runFastThrows(Real& throwNumber, std::array<Real, 13>& sumCounts);
void runFastThrows(Working& throwNumber, std::array<Working, 13>& sumCounts);
