#pragma once

// The generator seeded from the clock, then every throw with its bar.
void runSimulation();
