#pragma once
#include <array>
#include <cstdint>

#include "study/ExactCounter.h"

// Runs the throws from throwNumber on as the statement-by-statement loop
// would, and returns with throwNumber past the last one; returns at once
// where the screen is not the chart it draws. Ends the program at a counter
// print like that loop on Ctrl+Break or close.
void runFastThrows(Real& throwNumber, std::array<Real, 13>& sumCounts);
void runFastThrows(ExactCounter& throwNumber, std::array<ExactCounter, 13>& sumCounts);
