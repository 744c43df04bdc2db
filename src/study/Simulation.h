#pragma once

// The generator seeded from the clock, then every throw with its bar.
void runSimulation();

// Where each throw's counter is printed: both throw loops put the cursor
// here first (a print too long for the row starts the next one).
inline constexpr int counterRow = 7;
inline constexpr int counterColumn = 35;
