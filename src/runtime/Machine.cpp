/*
 * Sets the pointer machine() hands out, and throws when it is null.
 */
#include "runtime/Machine.h"

#include <stdexcept>

void attachMachine(VirtualPc* pc) { runtimeState.machine = pc; }

void noMachine() { throw std::logic_error("the program's machine was used outside a run"); }
