#include "runtime/ProgramState.h"

#include <memory>

ProgramState programState;

void resetProgramState() {
  // A new record in the same place: no field can be left out, and the study's
  // texts are given back to the storage before it goes.
  std::destroy_at(&programState);
  std::construct_at(&programState);
}
