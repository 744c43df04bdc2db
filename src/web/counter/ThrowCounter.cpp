#include <emscripten.h>

#include <cstdint>

#include "study/ThrowCounts.h"

// The module a worker of the page counts its blocks of throws with: the
// study's lanes alone, no program around them. A block's counts go out as
// doubles (every count below 2^53 is exact), which the worker reads as they are.
namespace {
double counts[13];
// A block is counted in calls of this many throws: the browser swaps in its
// optimised code for a function at a call, so a block started in the
// baseline code moves to the fast one within its first milliseconds.
constexpr uint64_t callThrows = uint64_t{1} << 18;
}  // namespace

extern "C" {
// Counts `throws` throws from `seed` into the counts and returns the seed
// after them.
EMSCRIPTEN_KEEPALIVE uint32_t dicestudy_count_throws(uint32_t seed, double throws) {
  uint64_t whole[13] = {};
  const Lanes lanes = widestLanes(16);
  for (auto left = static_cast<uint64_t>(throws); left != 0;) {
    const uint64_t part = left < callThrows ? left : callThrows;
    seed = countThrows(lanes, seed, part, whole);
    left -= part;
  }
  for (int k = 0; k < 13; ++k) counts[k] = static_cast<double>(whole[k]);
  return seed;
}

EMSCRIPTEN_KEEPALIVE const double* dicestudy_counts() { return counts; }
}
