#include "runtime/RuntimeState.h"

#include <memory>
#include <type_traits>

RuntimeState runtimeState;

// At exit the layers' records go in no set order, and the study's texts go
// back to this storage as its record goes: so this one has nothing to undo.
static_assert(std::is_trivially_destructible_v<RuntimeState>);

void resetRuntimeState() {
  // A new record in the same place, so that no field can be left out.
  std::destroy_at(&runtimeState);
  std::construct_at(&runtimeState);
}
