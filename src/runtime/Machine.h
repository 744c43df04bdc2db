#pragma once
#include "pc/VirtualPc.h"

// The virtual PC the program runs on; set by startUp for the whole run.
VirtualPc& machine();
void attachMachine(VirtualPc* pc);
