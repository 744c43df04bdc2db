// Runs a fixed grid of boundary operands, then generated ones, through the
// host's x87 unit and the portable implementation, and stops at the first
// result or fault flag that differs.
// Only canonical encodings are generated: unnormals, pseudo-NaNs,
// pseudo-infinities and pseudo-denormals are left out on purpose.
//
// Usage: arithmetic_differential [scale]   (scale multiplies the case count)
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "runtime/Ext80.h"

using Wide = unsigned __int128;

struct Random {
  uint64_t state;
  uint64_t next() {  // splitmix64
    uint64_t z = (state += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }
  int range(int low, int high) { return low + int(next() % uint64_t(high - low + 1)); }
  bool chance(int percent) { return int(next() % 100) < percent; }
};

static constexpr int bias = 16383;
static constexpr uint64_t integerBit = uint64_t{1} << 63;

// sign * sig * 2^(exponent - 63) for sig with bit 63 set, denormalised or
// saturated to infinity when out of range (dropping bits is fine here).
static Ext80 make(bool sign, int exponent, uint64_t sig) {
  uint16_t s = sign ? 0x8000 : 0;
  int biased = exponent + bias;
  if (biased >= 0x7FFF) return Ext80{integerBit, uint16_t(s | 0x7FFF)};
  if (biased <= 0) {
    int shift = 1 - biased;
    return Ext80{shift >= 64 ? 0 : sig >> shift, s};
  }
  return Ext80{sig, uint16_t(s | biased)};
}

// v * 2^scale for a non-zero v, keeping its top 64 bits.
static Ext80 makeWide(bool sign, Wide v, int scale) {
  int top = 127 - (v >> 64 ? std::countl_zero(uint64_t(v >> 64)) : 64 + std::countl_zero(uint64_t(v)));
  // v is not zero, so top >= 0 and the shift stays below 64.
  // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult)
  uint64_t sig = top >= 63 ? uint64_t(v >> (top - 63)) : uint64_t(v) << (63 - top);
  return make(sign, top + scale, sig);
}

static uint64_t randomSignificand(Random& g) {
  uint64_t x = g.next();
  switch (g.range(0, 7)) {
    case 0:
      return integerBit;
    case 1:
      return ~uint64_t{0};
    case 2:
      return integerBit | (x & 0xFF);
    case 3:
      return ~uint64_t{0} << g.range(0, 63);
    case 4:
      return integerBit | (x & g.next() & g.next());
    case 5:
      return integerBit | (x | g.next() | g.next());
    case 6:
      return integerBit | uint64_t{1} << g.range(0, 62);
    default:
      return integerBit | x;
  }
}

static int randomExponent(Random& g) {
  switch (g.range(0, 4)) {
    case 0:
      return g.range(-bias - 64, bias);
    case 1:
      return g.range(-1 - bias - 66, -bias + 66);
    case 2:
      return g.range(bias - 70, bias);
    default:
      return g.range(-70, 70);
  }
}

// Significand whose bits after the first `kept` are exactly one half,
// sometimes nudged just above or below it.
static uint64_t tieSignificand(Random& g, int kept) {
  uint64_t low = uint64_t{1} << (63 - kept);
  uint64_t sig = ((g.next() | integerBit) & ~(low | (low - 1))) | low;
  if (kept == 0) sig = integerBit;
  int nudge = g.range(0, 7);
  if (nudge == 0 && low > 1) sig += 1;
  if (nudge == 1 && low > 1 && kept > 0) sig -= 1;
  return sig;
}

static Ext80 special(Random& g) {
  uint16_t s = g.chance(50) ? 0x8000 : 0;
  uint64_t payload = g.next() >> g.range(2, 63);
  switch (g.range(0, 12)) {
    case 0:
      return Ext80{0, s};
    case 1:
      return Ext80{integerBit, uint16_t(s | 0x7FFF)};
    case 2:
      return Ext80{0xC000000000000000, 0xFFFF};
    case 3:
      return Ext80{0xC000000000000000 | payload, uint16_t(s | 0x7FFF)};
    case 4:
      return Ext80{integerBit | (payload ? payload : 1), uint16_t(s | 0x7FFF)};
    case 5:
      return Ext80{~uint64_t{0}, uint16_t(s | 0x7FFE)};
    case 6:
      return Ext80{integerBit, uint16_t(s | 1)};
    case 7:
      return Ext80{~integerBit, s};
    case 8:
      return Ext80{uint64_t{1} << g.range(0, 62), s};
    case 9:
      return Ext80{integerBit | g.range(0, 1), uint16_t(s | (bias + g.range(-2, 2)))};
    case 10:
      return Ext80{~uint64_t{0}, uint16_t(s | (bias + g.range(-2, 2)))};
    default:
      return Ext80{g.next() >> 1, s};
  }
}

static Ext80 randomExt(Random& g) {
  int kind = g.range(0, 99);
  if (kind < 15) return special(g);
  if (kind < 25) {  // random bits, made canonical
    Ext80 a{g.next(), uint16_t(g.next())};
    if ((a.signExponent & 0x7FFF) == 0)
      a.significand &= ~integerBit;
    else
      a.significand |= integerBit;
    return a;
  }
  return make(g.chance(50), randomExponent(g), randomSignificand(g));
}

static int exponentOf(Ext80 a) { return (a.signExponent & 0x7FFF) - bias; }

static Random generator{0x5EED2024};

struct Case {
  Ext80 a, b;
  uint64_t raw = 0;  // the input of the conversions that take no Ext80
};

static Case genAdd(Random& g) {
  Ext80 a = randomExt(g);
  bool sign = g.chance(50);
  switch (g.range(0, 6)) {
    case 0:
      return {a, randomExt(g)};
    case 3: {  // a power of two and a sparse value just below its last bit,
               // where only the bits shifted far out decide the rounding
      int e = randomExponent(g);
      uint64_t sparse = randomSignificand(g) | (g.chance(50) ? 1 : 0);
      return {make(g.chance(50), e, integerBit | (g.chance(25) ? 1 : 0)),
              make(sign, e - g.range(62, 68), sparse)};
    }
    case 1: {  // exact half-ulp ties, of both signs and any width
      uint64_t odd = (g.next() >> g.range(0, 63)) | 1;
      int width = 64 - std::countl_zero(odd);
      // odd has its low bit set, so width >= 1 and the shift stays below 64.
      // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult)
      return {a, make(sign, exponentOf(a) - 65 + width, odd << (64 - width))};
    }
    case 2: {  // equal or nearly equal magnitudes
      uint64_t flip = g.chance(20) ? 0 : g.next() >> g.range(1, 63);
      return {a, Ext80{a.significand ^ flip, uint16_t(a.signExponent ^ (g.chance(70) ? 0x8000 : 0))}};
    }
    default:
      return {a, make(sign, exponentOf(a) - g.range(-3, 70), randomSignificand(g))};
  }
}

static Case genMultiply(Random& g) {
  bool sa = g.chance(50), sb = g.chance(50);
  switch (g.range(0, 4)) {
    case 0:
      return {randomExt(g), randomExt(g)};
    case 1: {  // odd factors whose exact product is 65 or 66 bits wide
      int wa = g.range(2, 64), wb = 66 - wa > 64 ? 64 : 66 - wa;
      uint64_t x = (g.next() >> (64 - wa)) | 1 | uint64_t{1} << (wa - 1);
      uint64_t y = (g.next() >> (64 - wb)) | 1 | uint64_t{1} << (wb - 1);
      int ea = randomExponent(g) / 2;
      return {makeWide(sa, x, ea), makeWide(sb, y, g.range(-70, 70) - ea)};
    }
    case 2: {  // a power of two scaling a tie into the denormals
      int kept = g.range(0, 63);
      int ea = g.range(-200, -1);
      return {make(sa, ea, tieSignificand(g, kept)), make(sb, -bias + 1 - (64 - kept) - ea, integerBit)};
    }
    default: {  // products near the ends of the exponent range
      int ea = randomExponent(g);
      int target = g.chance(50) ? g.range(bias - 2, bias + 1) : g.range(-bias - 66, -bias + 3);
      return {make(sa, ea, randomSignificand(g)), make(sb, target - ea, randomSignificand(g))};
    }
  }
}

// A full-precision quotient is never exactly halfway between two values,
// so exact ties come from quotients that land among the denormals.
static Case genDivide(Random& g) {
  bool sa = g.chance(50), sb = g.chance(50);
  switch (g.range(0, 4)) {
    case 0:
      return {randomExt(g), randomExt(g)};
    case 1: {  // a tie divided by a power of two into the denormals
      int kept = g.range(0, 63);
      int ea = g.range(-200, -64);
      return {make(sa, ea, tieSignificand(g, kept)), make(sb, ea + bias + 63 - kept, integerBit)};
    }
    case 2: {  // a/b within a few units of a 65-bit midpoint
      uint64_t b = randomSignificand(g), m = g.next() | 1;
      Wide product = Wide{m} * b;
      Wide high = Wide{b} + uint64_t(product >> 64);
      uint64_t a = uint64_t(high >> 1) + uint64_t(g.range(-2, 2));
      int eb = g.range(-70, 70);
      return {makeWide(sa, Wide{a}, eb), make(sb, eb, b)};
    }
    default: {
      int ea = randomExponent(g);
      int target = g.chance(50) ? g.range(bias - 2, bias + 1) : g.range(-bias - 66, -bias + 3);
      return {make(sa, ea, randomSignificand(g)), make(sb, ea - target, randomSignificand(g))};
    }
  }
}

// Values around integers: exact halves, and the edges of each integer size.
static Case genIntegral(Random& g) {
  bool sign = g.chance(50);
  switch (g.range(0, 4)) {
    case 0:
      return {randomExt(g), {}};
    case 1: {
      int e = g.range(-1, 62);
      return {make(sign, e, tieSignificand(g, e + 1)), {}};
    }
    case 2: {
      int bits = 16 << g.range(0, 2);
      Wide n = (Wide{1} << (bits - 1)) + uint64_t(g.range(-2, 1));
      int fraction = g.range(0, 12);
      Wide v = (n << fraction) + (Wide{g.next()} & ((Wide{1} << fraction) - 1));
      return {v ? makeWide(sign, v, -fraction) : Ext80{}, {}};
    }
    default:
      return {make(sign, g.range(-70, 70), randomSignificand(g)), {}};
  }
}

// Values around the range and the rounding points of a narrower format.
static Case genNarrow(Random& g, int precision, int maxExponent) {
  const int minExponent = 1 - maxExponent;
  bool sign = g.chance(50);
  if (g.chance(15)) return {randomExt(g), {}};
  int e = 0;
  switch (g.range(0, 3)) {
    case 0:
      e = g.range(minExponent - precision - 3, minExponent + 2);
      break;
    case 1:
      e = g.range(maxExponent - 2, maxExponent + 1);
      break;
    default:
      e = g.range(minExponent - precision - 3, maxExponent + 1);
  }
  int kept = e >= minExponent ? precision : precision - (minExponent - e);
  if (kept < 0 || g.chance(30)) return {make(sign, e, randomSignificand(g)), {}};
  return {make(sign, e, tieSignificand(g, kept)), {}};
}

static Case genToBinary32(Random& g) { return genNarrow(g, 24, 127); }
static Case genToBinary64(Random& g) { return genNarrow(g, 53, 1023); }

// Raw bits of a narrower format, weighted towards its special encodings.
static uint64_t narrowBits(Random& g, int exponentBits, int fractionBits) {
  uint64_t fraction = g.next() >> (64 - fractionBits);
  if (g.chance(30)) fraction >>= g.range(0, fractionBits);
  uint64_t top = (uint64_t{1} << exponentBits) - 1;
  uint64_t exponent = g.next() & top;
  int kind = g.range(0, 9);
  if (kind < 3) exponent = 0;
  if (kind >= 3 && kind < 6) exponent = top;
  uint64_t sign = g.next() & 1;
  return sign << (exponentBits + fractionBits) | exponent << fractionBits | fraction;
}

static Case genFromBinary32(Random& g) { return {{}, {}, narrowBits(g, 8, 23)}; }
static Case genFromBinary64(Random& g) { return {{}, {}, narrowBits(g, 11, 52)}; }
static Case genFromInteger(Random& g) {
  uint64_t v = g.next() >> g.range(0, 63);
  if (g.chance(5)) v = integerBit;
  return {{}, {}, g.chance(50) ? 0 - v : v};
}

// The fixed grid: operands at the edges of each format, so what the grid
// covers can be read from the lists below (the random cases reach further).
static constexpr uint16_t infinityExponent = 0x7FFF;

// The specials of both signs: zeros, the largest and smallest denormals,
// infinities, quiet NaNs (the indefinite and payloads) and signalling NaNs.
static void addSpecials(std::vector<Ext80>& values, bool manyDenormals) {
  for (uint16_t sign : {uint16_t{0}, uint16_t{0x8000}}) {
    values.push_back({0, sign});
    std::vector<uint64_t> denormals{1, ~integerBit, uint64_t{1} << 62};
    if (manyDenormals) denormals.insert(denormals.end(), {uint64_t{0x400}, uint64_t{0x8000000000}, 3});
    for (uint64_t sig : denormals) values.push_back({sig, sign});
    for (uint64_t sig : {integerBit, uint64_t{0xC000000000000000}, uint64_t{0xC000000000000001}, ~uint64_t{0},
                         integerBit | 1, integerBit | (~uint64_t{0} >> 2)})
      values.push_back({sig, uint16_t(sign | infinityExponent)});
  }
}

static void addNormals(std::vector<Ext80>& values, const std::vector<int>& exponents,
                       const std::vector<uint64_t>& significands) {
  for (uint16_t sign : {uint16_t{0}, uint16_t{0x8000}})
    for (int e : exponents)
      for (uint64_t sig : significands) values.push_back(make(sign != 0, e, sig));
}

// Exponents (unbiased) at the edges of the working format, of the integer
// sizes, of binary32 and binary64 (smallest denormal, smallest normal,
// largest), and around 1.
static const std::vector<int> edgeExponents{
    1 - bias, 2 - bias, 3 - bias, bias - 2, bias - 1,                   // the working format
    -2, -1, 0, 1, 2,                                                    // around 1
    14, 15, 16, 30, 31, 32, 62, 63, 64,                                 // integers of 16, 32 and 64
                                                                        // bits
    -151, -150, -149, -148, -127, -126, -125, 126, 127, 128,            // binary32
    -1076, -1075, -1074, -1073, -1023, -1022, -1021, 1022, 1023, 1024,  // binary64
};

// Significands with the low bit, the high bits, all bits, and the rounding
// bit of each narrower precision (binary64 keeps 53 bits, binary32 24; the
// halves of 2^15 and 2^31 for the integer sizes) exactly at, just above and
// just below a half.
static const std::vector<uint64_t> edgeSignificands{
    integerBit,         integerBit | 1,     ~uint64_t{0},       0xC000000000000000, ~uint64_t{0} << 1,
    0x8000000000000400, 0x8000000000000401, 0x80000000000003FF, 0x8000000000000C00, 0xFFFFFFFFFFFFFC00,
    0x8000008000000000, 0x8000008000000001, 0x8000007FFFFFFFFF, 0x8000018000000000, 0xFFFFFF8000000000,
    0x8000800000000000, 0x8001800000000000, 0x8000000080000000, 0x8000000180000000, integerBit | 3,
};

static std::vector<Case> unaryGrid() {
  std::vector<Ext80> values;
  addSpecials(values, true);
  addNormals(values, edgeExponents, edgeSignificands);
  std::vector<Case> cases;
  cases.reserve(values.size());
  for (Ext80 a : values) cases.push_back({a, {}});
  return cases;
}

// Every pair of a smaller set: exponents 63 to 65 apart decide the sticky
// bits of a sum, and the ends of the range those of products and quotients.
static std::vector<Case> binaryGrid() {
  std::vector<Ext80> values;
  addSpecials(values, false);
  addNormals(values, {1 - bias, 2 - bias, -65, -64, -63, -1, 0, 1, 63, 64, 65, bias - 1, bias},
             {integerBit, integerBit | 1, ~uint64_t{0}, 0xC000000000000000, ~uint64_t{0} << 1});
  std::vector<Case> cases;
  cases.reserve(values.size() * values.size());
  for (Ext80 a : values)
    for (Ext80 b : values) cases.push_back({a, b});
  return cases;
}

// Raw encodings of a narrower format: both signs, exponents at zero, around
// the bias and at the top, fractions with the low, high (quiet) and all bits.
static std::vector<Case> narrowGrid(int exponentBits, int fractionBits) {
  uint64_t top = (uint64_t{1} << exponentBits) - 1;
  uint64_t half = top >> 1;
  uint64_t high = uint64_t{1} << (fractionBits - 1);
  std::vector<Case> cases;
  for (uint64_t sign : {0, 1})
    for (uint64_t exponent :
         {uint64_t{0}, uint64_t{1}, uint64_t{2}, half - 1, half, half + 1, top - 2, top - 1, top})
      for (uint64_t fraction :
           {uint64_t{0}, uint64_t{1}, high, high | 1, high >> 1, (high << 1) - 1, high - 1})
        cases.push_back(
            {{}, {}, sign << (exponentBits + fractionBits) | exponent << fractionBits | fraction});
  return cases;
}

static std::vector<Case> binary32Grid() { return narrowGrid(8, 23); }
static std::vector<Case> binary64Grid() { return narrowGrid(11, 52); }

static std::vector<Case> integerGrid() {
  std::vector<Case> cases;
  for (uint64_t magnitude :
       {uint64_t{0}, uint64_t{1}, uint64_t{2}, uint64_t{0x7FFF}, uint64_t{0x8000}, uint64_t{0x8001},
        uint64_t{0x7FFFFFFF}, uint64_t{0x80000000}, uint64_t{0x80000001}, uint64_t{1} << 53,
        (uint64_t{1} << 53) + 1, (uint64_t{1} << 63) - 1, integerBit})
    for (uint64_t sign : {0, 1}) cases.push_back({{}, {}, sign ? 0 - magnitude : magnitude});
  return cases;
}

struct Outcome {
  uint64_t low = 0;
  uint64_t high = 0;
  unsigned flags = 0;
  bool operator==(const Outcome&) const = default;
};

static Outcome ext(Ext80 v, unsigned flags) { return {v.significand, v.signExponent, flags}; }

using Run = Outcome (*)(const ExtendedArithmetic&, const Case&, Rounding);

struct Operation {
  const char* name;
  Run run;
  Case (*generate)(Random&);
  bool rounds;  // run under all four directions
  int samples;  // operand sets at scale 1
  std::vector<Case> (*grid)();
};

#define BINARY(op)                                             \
  [](const ExtendedArithmetic& m, const Case& c, Rounding r) { \
    unsigned f = 0;                                            \
    Ext80 v = m.op(c.a, c.b, r, f);                            \
    return ext(v, f);                                          \
  }
#define TO_INTEGER(bits)                                       \
  [](const ExtendedArithmetic& m, const Case& c, Rounding r) { \
    unsigned f = 0;                                            \
    int64_t v = m.toInteger(c.a, r, bits, f);                  \
    return Outcome{uint64_t(v), 0, f};                         \
  }

static const Operation operations[] = {
    {"add", BINARY(add), genAdd, true, 120000, binaryGrid},
    {"subtract", BINARY(subtract), genAdd, true, 120000, binaryGrid},
    {"multiply", BINARY(multiply), genMultiply, true, 120000, binaryGrid},
    {"divide", BINARY(divide), genDivide, true, 120000, binaryGrid},
    {"compare",
     [](const ExtendedArithmetic& m, const Case& c, Rounding) {
       unsigned f = 0;
       Ordering o = m.compare(c.a, c.b, f);
       return Outcome{uint64_t(o), 0, f};
     },
     genAdd, false, 160000, binaryGrid},
    {"roundToIntegral",
     [](const ExtendedArithmetic& m, const Case& c, Rounding r) {
       unsigned f = 0;
       Ext80 v = m.roundToIntegral(c.a, r, f);
       return ext(v, f);
     },
     genIntegral, true, 100000, unaryGrid},
    {"toInteger16", TO_INTEGER(16), genIntegral, true, 80000, unaryGrid},
    {"toInteger32", TO_INTEGER(32), genIntegral, true, 80000, unaryGrid},
    {"toInteger64", TO_INTEGER(64), genIntegral, true, 80000, unaryGrid},
    {"fromInteger",
     [](const ExtendedArithmetic& m, const Case& c, Rounding) {
       return ext(m.fromInteger(int64_t(c.raw)), 0);
     },
     genFromInteger, false, 160000, integerGrid},
    {"fromBinary32",
     [](const ExtendedArithmetic& m, const Case& c, Rounding) {
       unsigned f = 0;
       Ext80 v = m.fromBinary32(uint32_t(c.raw), f);
       return ext(v, f);
     },
     genFromBinary32, false, 160000, binary32Grid},
    {"fromBinary64",
     [](const ExtendedArithmetic& m, const Case& c, Rounding) {
       unsigned f = 0;
       Ext80 v = m.fromBinary64(c.raw, f);
       return ext(v, f);
     },
     genFromBinary64, false, 160000, binary64Grid},
    {"toBinary32",
     [](const ExtendedArithmetic& m, const Case& c, Rounding r) {
       unsigned f = 0;
       uint32_t v = m.toBinary32(c.a, r, f);
       return Outcome{v, 0, f};
     },
     genToBinary32, true, 120000, unaryGrid},
    {"toBinary64",
     [](const ExtendedArithmetic& m, const Case& c, Rounding r) {
       unsigned f = 0;
       uint64_t v = m.toBinary64(c.a, r, f);
       return Outcome{v, 0, f};
     },
     genToBinary64, true, 120000, unaryGrid},
};

static const char* const roundingNames[] = {"nearest", "down", "up", "towardZero"};

static void report(const Operation& op, const Case& c, Rounding r, const Outcome& hw, const Outcome& sw) {
  std::printf("difference in %s, rounding %s\n", op.name, roundingNames[unsigned(r)]);
  std::printf("  a = %04X %016" PRIX64 "  b = %04X %016" PRIX64 "  raw = %016" PRIX64 "\n", c.a.signExponent,
              c.a.significand, c.b.signExponent, c.b.significand, c.raw);
  std::printf("  x87:      %04" PRIX64 " %016" PRIX64 " flags %02X\n", hw.high, hw.low, hw.flags);
  std::printf("  software: %04" PRIX64 " %016" PRIX64 " flags %02X\n", sw.high, sw.low, sw.flags);
}

// Runs one case under each direction it takes; false after reporting the
// first difference.
static bool compareCase(const Operation& op, const Case& c, const char* source, long& compared) {
  for (unsigned r = 0; r < (op.rounds ? 4u : 1u); ++r) {
    Outcome hw = op.run(*coprocessorArithmetic, c, Rounding(r));
    Outcome sw = op.run(softwareArithmetic, c, Rounding(r));
    ++compared;
    if (!(hw == sw)) {
      std::printf("%s case: ", source);
      report(op, c, Rounding(r), hw, sw);
      return false;
    }
  }
  return true;
}

int main(int argc, char** argv) {
  if (!coprocessorArithmetic) {
    std::puts("arithmetic differential: no x87 unit on this host, skipped");
    return 77;
  }
  long scale = argc > 1 ? std::atol(argv[1]) : 1;
  if (scale < 1) scale = 1;
  long gridCompared = 0;
  for (const Operation& op : operations) {
    std::vector<Case> grid = op.grid();
    long before = gridCompared;
    for (const Case& c : grid)
      if (!compareCase(op, c, "grid", gridCompared)) {
        std::printf("arithmetic differential: %ld grid cases compared, 1 difference\n", gridCompared);
        return 1;
      }
    std::printf("  grid %-16s %6zu operand sets x %u directions = %7ld cases\n", op.name, grid.size(),
                op.rounds ? 4u : 1u, gridCompared - before);
  }
  std::printf("arithmetic differential: %ld grid cases compared, 0 differences\n", gridCompared);
  long compared = 0;
  for (const Operation& op : operations) {
    for (long i = 0; i < op.samples * scale; ++i)
      if (!compareCase(op, op.generate(generator), "random", compared)) {
        std::printf("arithmetic differential: %ld random cases compared, 1 difference\n", compared);
        return 1;
      }
  }
  std::printf("arithmetic differential: %ld random cases compared, 0 differences\n", compared);
  return 0;
}
