// Cost of one operation of each working-format implementation; each
// iteration is a single call, so the reported time is nanoseconds per op.
#include <benchmark/benchmark.h>

#include <array>

#include "runtime/Ext80.h"
#include "runtime/Working.h"

static constexpr size_t operandCount = 1024;

// Normal values of mixed magnitude, the same on every run.
static const std::array<Ext80, operandCount>& operands() {
  static const std::array<Ext80, operandCount> values = [] {
    std::array<Ext80, operandCount> v{};
    uint64_t state = 12345;
    for (Ext80& x : v) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      x.significand = state | (uint64_t{1} << 63);
      x.signExponent = uint16_t(((state >> 11) & 0x8000) | (16383 - 40 + (state >> 3) % 80));
    }
    return v;
  }();
  return values;
}

static const ExtendedArithmetic* const software = &softwareArithmetic;

// The unit under test, or null after reporting that the host has none.
static const ExtendedArithmetic* unitOrSkip(benchmark::State& state, const ExtendedArithmetic* const* unit) {
  if (!*unit) state.SkipWithError("no x87 unit on this host");
  return *unit;
}

// Runs one call a iteration: call(m, x, y, flags) on neighbouring operands.
template <typename Call>
static void each(benchmark::State& state, const ExtendedArithmetic* const* unit, Call call) {
  const ExtendedArithmetic* m = unitOrSkip(state, unit);
  if (!m) return;
  const auto& x = operands();
  size_t i = 0;
  unsigned flags = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    benchmark::DoNotOptimize(call(*m, x[i], x[(i + 1) % operandCount], flags));
    i = (i + 1) % operandCount;
  }
  benchmark::DoNotOptimize(flags);
}

static void add(benchmark::State& s, const ExtendedArithmetic* const* u) {
  each(s, u, [](auto& m, Ext80 a, Ext80 b, unsigned& f) { return m.add(a, b, Rounding::nearest, f); });
}
static void multiply(benchmark::State& s, const ExtendedArithmetic* const* u) {
  each(s, u, [](auto& m, Ext80 a, Ext80 b, unsigned& f) { return m.multiply(a, b, Rounding::nearest, f); });
}
static void divide(benchmark::State& s, const ExtendedArithmetic* const* u) {
  each(s, u, [](auto& m, Ext80 a, Ext80 b, unsigned& f) { return m.divide(a, b, Rounding::nearest, f); });
}
static void compare(benchmark::State& s, const ExtendedArithmetic* const* u) {
  each(s, u, [](auto& m, Ext80 a, Ext80 b, unsigned& f) { return m.compare(a, b, f); });
}
static void toBinary32(benchmark::State& s, const ExtendedArithmetic* const* u) {
  each(s, u, [](auto& m, Ext80 a, Ext80, unsigned& f) { return m.toBinary32(a, Rounding::nearest, f); });
}
static void roundToIntegral(benchmark::State& s, const ExtendedArithmetic* const* u) {
  each(s, u, [](auto& m, Ext80 a, Ext80, unsigned& f) { return m.roundToIntegral(a, Rounding::nearest, f); });
}

#define BOTH_UNITS(function)                        \
  BENCHMARK_CAPTURE(function, software, &software); \
  BENCHMARK_CAPTURE(function, coprocessor, &coprocessorArithmetic)

BOTH_UNITS(add);
BOTH_UNITS(multiply);
BOTH_UNITS(divide);
BOTH_UNITS(compare);
BOTH_UNITS(toBinary32);
BOTH_UNITS(roundToIntegral);

// The study's own statement shape, Real = Real + Real, through Working as
// the study writes it: on the co-processor this is the hot path that keeps
// values in the unit's registers; with 87=F every step is the software.
static void studyStatement(benchmark::State& state, bool coprocessor) {
  useCoprocessor(coprocessor);
  Real step = 1.0F;
  Real index = 2.0F;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    index = step + index;
    if (index.value > 1000.0F) index = 2.0F;
    benchmark::DoNotOptimize(index.value);
  }
  useCoprocessor(coprocessorArithmetic != nullptr);
}
BENCHMARK_CAPTURE(studyStatement, software, false);
BENCHMARK_CAPTURE(studyStatement, coprocessor, true);

BENCHMARK_MAIN();
