#include "runtime/RuntimeState.h"

#include <memory>

RuntimeState runtimeState;

void resetRuntimeState() {
  // A new record in the same place, so that no field can be left out.
  std::destroy_at(&runtimeState);
  std::construct_at(&runtimeState);
}
