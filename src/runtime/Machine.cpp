#include "runtime/Machine.h"

#include <cstdlib>

namespace {
VirtualPc* current = nullptr;
}

VirtualPc& machine() {
  if (current == nullptr) std::abort();
  return *current;
}

void attachMachine(VirtualPc* pc) { current = pc; }
