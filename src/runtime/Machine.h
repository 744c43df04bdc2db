#pragma once
#include "pc/VirtualPc.h"
#include "runtime/RuntimeState.h"

// The virtual PC the program runs on, attached by startUp for the run and
// taken away when it ends, so that nothing reaches a machine that is gone.
void attachMachine(VirtualPc* pc);
[[noreturn]] void noMachine();
inline VirtualPc& machine() {
  VirtualPc* pc = runtimeState.machine;
  if (__builtin_expect(pc == nullptr, 0)) noMachine();
  return *pc;
}
