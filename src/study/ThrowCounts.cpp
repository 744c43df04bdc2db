#include "study/ThrowCounts.h"

#include "study/Dice.h"
#include "study/ThrowCountsVector.h"

namespace {
constexpr SeedMap twoSteps = seedSteps(2);

// One lane after another, each throw's first seed taken off the chain so
// that the chain itself moves two steps at a time.
uint32_t countOneByOne(uint32_t seed, uint64_t throws, uint64_t* counts) {
  for (uint64_t i = 0; i < throws; ++i) {
    const uint32_t first = seedStep(seed);
    seed = twoSteps(seed);
    ++counts[2 + dieLessOneIn32Bits(first) + dieLessOneIn32Bits(seed)];
  }
  return seed;
}

// Eight chains at once hide the multiply's latency; each keeps its own
// tally, so no two throws in flight wait on the same memory.
uint32_t countScalar(uint32_t seed, uint64_t throws, uint64_t* counts) {
  constexpr int lanes = 8;
  // A lane's tally is 32 bits: a part holds fewer throws than that.
  constexpr uint64_t part = uint64_t{1} << 31;
  for (; throws > part; throws -= part) seed = countScalar(seed, part, counts);
  const uint64_t each = throws / lanes;
  const SeedMap jump = seedSteps(2 * each);
  uint32_t chain[lanes];
  chain[0] = seed;
  for (int j = 1; j < lanes; ++j) chain[j] = jump(chain[j - 1]);
  uint32_t tally[lanes][16] = {};
  for (uint64_t i = 0; i < each; ++i)
#pragma GCC unroll 8
    for (int j = 0; j < lanes; ++j) {
      const uint32_t first = seedStep(chain[j]);
      chain[j] = twoSteps(chain[j]);
      ++tally[j][dieLessOneIn32Bits(first) + dieLessOneIn32Bits(chain[j])];
    }
  for (auto& lane : tally)
    for (int k = 0; k <= 10; ++k) counts[2 + k] += lane[k];
  // The last chain ends where all lanes' throws end.
  return countOneByOne(chain[lanes - 1], throws - lanes * each, counts);
}
}  // namespace

bool lanesRun(Lanes lanes) {
  switch (lanes) {
    case Lanes::scalar:
      return true;
    case Lanes::avx2:
      return vectorLanesRun(32);
    case Lanes::avx512:
      return vectorLanesRun(64);
    case Lanes::simd128:
      return vectorLanesRun(16);
  }
  return false;
}

Lanes widestLanes(int vectorBytes) {
  // The processor's answers do not change: asked once.
  static const bool avx512 = lanesRun(Lanes::avx512);
  static const bool avx2 = lanesRun(Lanes::avx2);
  static const bool simd128 = lanesRun(Lanes::simd128);
  if (vectorBytes >= 64 && avx512) return Lanes::avx512;
  if (vectorBytes >= 32 && avx2) return Lanes::avx2;
  if (vectorBytes >= 16 && simd128) return Lanes::simd128;
  return Lanes::scalar;
}

uint32_t countThrows(Lanes lanes, uint32_t seed, uint64_t throws, uint64_t* counts) {
  if (lanes != Lanes::scalar && lanesRun(lanes)) {
    const int bytes = lanes == Lanes::avx512 ? 64 : lanes == Lanes::avx2 ? 32 : 16;
    const uint64_t done = countVectorLanes(bytes, seed, throws, counts);
    seed = seedSteps(2 * done)(seed);
    throws -= done;
  }
  return countScalar(seed, throws, counts);
}
