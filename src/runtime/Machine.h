#pragma once
#include "pc/VirtualPc.h"

// The virtual PC the program runs on; set by startUp for the whole run.
extern VirtualPc* currentMachine;
inline VirtualPc& machine() { return *currentMachine; }
void attachMachine(VirtualPc* pc);
