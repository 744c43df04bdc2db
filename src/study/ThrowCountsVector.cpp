#include "study/ThrowCountsVector.h"

#include <algorithm>

#include "study/Dice.h"

#if (defined(__x86_64__) && !defined(__EMSCRIPTEN__)) || defined(__wasm_simd128__)
namespace {
// What every vector kernel's lanes share: lane k of `chain` (vectors of
// `perVector` 32-bit seeds, lanes numbered vector by vector) starts 2 * each
// * k generator steps after `seed`, each lane a block of `each` throws.
template <typename U32, int perVector, int vectors>
[[gnu::always_inline]] inline void startLanes(uint32_t seed, uint64_t each, U32 (&chain)[vectors]) {
  const SeedMap jump = seedSteps(2 * each);
  for (auto& vector : chain)
    for (int k = 0; k < perVector; ++k) {
      vector[k] = seed;
      seed = jump(seed);
    }
}

// One throw in each lane of a vector: the lanes move two steps on, and the
// sums less two (0 to 10) come out through `sums`.
template <typename U32>
[[gnu::always_inline]] inline void throwInLanes(U32& chain, U32& sums) {
  constexpr SeedMap twoSteps = seedSteps(2);
  const U32 first = chain * seedStep.multiplier + seedStep.increment;
  chain = chain * twoSteps.multiplier + twoSteps.increment;
  U32 firstDie;
  U32 secondDie;
  putDieLessOneIn32Bits(first, firstDie);
  putDieLessOneIn32Bits(chain, secondDie);
  sums = firstDie + secondDie;
}
}  // namespace
#endif

#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
namespace {
template <int bytes>
struct VectorTypes;
template <>
struct VectorTypes<32> {
  typedef uint32_t U32 __attribute__((vector_size(32)));  // NOLINT(modernize-use-using): the attribute
  typedef uint64_t U64 __attribute__((vector_size(32)));  // NOLINT(modernize-use-using)
};
template <>
struct VectorTypes<64> {
  typedef uint32_t U32 __attribute__((vector_size(64)));  // NOLINT(modernize-use-using)
  typedef uint64_t U64 __attribute__((vector_size(64)));  // NOLINT(modernize-use-using)
};

// The tally of a lane is a 64-bit word of 4-bit fields, one for each sum:
// a throw adds 1 << 4 * (sum - 2), no memory touched. Every 15 rounds the
// fields move into 16-bit ones (sum indices j, j + 4, j + 8 in word j),
// and those into 64-bit totals before they could pass 65535.
template <int bytes>
[[gnu::always_inline]] inline uint64_t countIn(uint32_t seed, uint64_t throws, uint64_t* counts) {
  using U32 = typename VectorTypes<bytes>::U32;
  using U64 = typename VectorTypes<bytes>::U64;
  constexpr int vectors = 4;
  constexpr int words = bytes / 8;
  constexpr int lanes = 2 * words * vectors;
  constexpr int roundsAtMost = 15;
  // A 16-bit field gains at most 2 * vectors * 15 = 120 from one move.
  constexpr int movesAtMost = 512;
  const uint64_t each = throws / lanes;
  if (each == 0) return 0;

  U32 chain[vectors];
  startLanes<U32, 2 * words>(seed, each, chain);
  U64 fields16[4] = {};
  uint64_t totals[11] = {};
  int moves = 0;
  const U64 one = U64{} + 1;
  const U64 lowHalf = U64{} + 0xFFFFFFFFU;
  for (uint64_t left = each; left != 0;) {
    const int rounds = static_cast<int>(std::min<uint64_t>(left, roundsAtMost));
    U64 even[vectors] = {};
    U64 odd[vectors] = {};
    for (int r = 0; r < rounds; ++r)
#pragma GCC unroll 4
      for (int v = 0; v < vectors; ++v) {
        // The sums less two in 32-bit lanes, times 4: each throw's shift,
        // then taken in the two halves of each 64-bit word.
        U32 sums;
        throwInLanes(chain[v], sums);
        const U32 shifts = sums << 2;
        const auto pairs = reinterpret_cast<U64>(shifts);
        even[v] += one << (pairs & lowHalf);
        odd[v] += one << (pairs >> 32);
      }
    left -= static_cast<uint64_t>(rounds);
    const U64 nibbles = U64{} + 0x000F000F000F000FU;
    for (int v = 0; v < vectors; ++v)
      for (int j = 0; j < 4; ++j)
        fields16[j] += ((even[v] >> (4 * j)) & nibbles) + ((odd[v] >> (4 * j)) & nibbles);
    if (++moves == movesAtMost || left == 0) {
      for (int j = 0; j < 4; ++j) {
        for (int w = 0; w < words; ++w)
          for (int f = 0; f < 3 && j + 4 * f <= 10; ++f)
            totals[j + 4 * f] += (fields16[j][w] >> (16 * f)) & 0xFFFFU;
        fields16[j] = U64{};
      }
      moves = 0;
    }
  }
  for (int k = 0; k <= 10; ++k) counts[2 + k] += totals[k];
  return each * lanes;
}

[[gnu::target("avx2")]] uint64_t countAvx2(uint32_t seed, uint64_t throws, uint64_t* counts) {
  return countIn<32>(seed, throws, counts);
}

[[gnu::target("avx512f,avx512vl,avx512bw,avx512dq")]] uint64_t countAvx512(uint32_t seed, uint64_t throws,
                                                                           uint64_t* counts) {
  return countIn<64>(seed, throws, counts);
}
}  // namespace

bool vectorLanesRun(int bytes) {
  if (bytes == 32) return __builtin_cpu_supports("avx2") != 0;
  if (bytes != 64) return false;
  return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512vl") != 0 &&
         __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512dq") != 0;
}

uint64_t countVectorLanes(int bytes, uint32_t seed, uint64_t throws, uint64_t* counts) {
  if (bytes == 32) return countAvx2(seed, throws, counts);
  return bytes == 64 ? countAvx512(seed, throws, counts) : 0;
}
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>

namespace {
// Sixteen lanes in four vectors of four 32-bit seeds. WebAssembly has no
// shift by a lane's own amount, so a round's sixteen sums (0 to 10, less
// two) are narrowed to bytes, and a byte lookup (swizzle) turns each into
// a 1 in one of two 4-bit fields: sum 2j in the low field of tally j, sum
// 2j + 1 in its high one. Six tallies hold the eleven sums in six lookups
// and adds a round, with few enough vectors live to stay in registers.
uint64_t countSimd128(uint32_t seed, uint64_t throws, uint64_t* counts) {
  constexpr int vectors = 4;
  constexpr int lanes = 4 * vectors;
  constexpr int tallies = 6;
  // A 4-bit field gains at most one a round: moved into 16-bit fields
  // (pairs of bytes added) before it passes 15, and those, gaining at most
  // 30 a move, into 64-bit totals before they pass 65535.
  constexpr int roundsAtMost = 15;
  constexpr int movesAtMost = 2048;
  const uint64_t each = throws / lanes;
  if (each == 0) return 0;

  // Unsigned lanes, so that the die's shifts bring in zeros.
  typedef uint32_t U32 __attribute__((vector_size(16)));  // NOLINT(modernize-use-using): the attribute
  U32 chain[vectors];
  startLanes<U32, 4>(seed, each, chain);
  v128_t lookups[tallies];
  for (int j = 0; j < tallies; ++j) {
    alignas(16) uint8_t fields[16] = {};
    fields[2 * j] = 1;
    if (2 * j + 1 <= 10) fields[2 * j + 1] = 16;
    lookups[j] = wasm_v128_load(fields);
  }
  v128_t fields16[11];
  for (auto& field : fields16) field = wasm_i16x8_splat(0);
  uint64_t totals[11] = {};
  int moves = 0;
  const v128_t lowFields = wasm_i8x16_splat(0x0F);
  for (uint64_t left = each; left != 0;) {
    const int rounds = static_cast<int>(std::min<uint64_t>(left, roundsAtMost));
    v128_t tally[tallies];
    for (auto& fields : tally) fields = wasm_i8x16_splat(0);
    for (int r = 0; r < rounds; ++r) {
      v128_t sums[vectors];
      for (int v = 0; v < vectors; ++v) {
        U32 laneSums;
        throwInLanes(chain[v], laneSums);
        sums[v] = reinterpret_cast<v128_t>(laneSums);
      }
      // The sums less two are 0..10: narrowing saturates none of them, and
      // the lookups find each in its table of 16.
      const v128_t round = wasm_u8x16_narrow_i16x8(wasm_u16x8_narrow_i32x4(sums[0], sums[1]),
                                                   wasm_u16x8_narrow_i32x4(sums[2], sums[3]));
      for (int j = 0; j < tallies; ++j)
        tally[j] = wasm_i8x16_add(tally[j], wasm_i8x16_swizzle(lookups[j], round));
    }
    left -= static_cast<uint64_t>(rounds);
    for (int j = 0; j < tallies; ++j) {
      const v128_t low = wasm_v128_and(tally[j], lowFields);
      fields16[2 * j] = wasm_i16x8_add(fields16[2 * j], wasm_u16x8_extadd_pairwise_u8x16(low));
      if (2 * j + 1 <= 10) {
        const v128_t high = wasm_u8x16_shr(tally[j], 4);
        fields16[2 * j + 1] = wasm_i16x8_add(fields16[2 * j + 1], wasm_u16x8_extadd_pairwise_u8x16(high));
      }
    }
    if (++moves == movesAtMost || left == 0) {
      for (int k = 0; k <= 10; ++k) {
        uint16_t halves[8];
        wasm_v128_store(halves, fields16[k]);
        for (const uint16_t half : halves) totals[k] += half;
        fields16[k] = wasm_i16x8_splat(0);
      }
      moves = 0;
    }
  }
  for (int k = 0; k <= 10; ++k) counts[2 + k] += totals[k];
  return each * lanes;
}
}  // namespace

// A module either has SIMD or fails to load: this build runs only where the
// page found the browser validates it.
bool vectorLanesRun(int bytes) { return bytes == 16; }

uint64_t countVectorLanes(int bytes, uint32_t seed, uint64_t throws, uint64_t* counts) {
  return bytes == 16 ? countSimd128(seed, throws, counts) : 0;
}
#else
bool vectorLanesRun(int /*bytes*/) { return false; }

uint64_t countVectorLanes(int /*bytes*/, uint32_t /*seed*/, uint64_t /*throws*/, uint64_t* /*counts*/) {
  return 0;
}
#endif
