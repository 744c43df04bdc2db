#include "runtime/Machine.h"

VirtualPc* currentMachine = nullptr;

void attachMachine(VirtualPc* pc) { currentMachine = pc; }
