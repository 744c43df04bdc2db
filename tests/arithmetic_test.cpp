// Known results of the working format, checked on every implementation the
// host offers; the differential test covers the rest of the operand space.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/Ext80.h"

// Feeds hand-picked operands to a table of arithmetic functions and checks the result bits and the
// exact set of fault flags. The constants supply operands and expected values to the test bodies,
// which mostly walk local tables of cases. The fixture binds each test to one entry of
// implementations(), so the same expectations apply to the portable code and, where the host has
// one, to the x87 unit. Fault flags come back through a reference argument, so they are cleared
// before each call that is checked for them.
constexpr Ext80 one{0x8000000000000000, 0x3FFF};
constexpr Ext80 minusOne{0x8000000000000000, 0xBFFF};
// The significand carries its integer bit explicitly in bit 63 and the exponent is biased by
// 0x3FFF. Here 0xC000000000000000 reads as 1.5 and 0x4000 as 2^1, giving 3; a sign sets bit 15, as
// in 0xC000 for minusThree.
constexpr Ext80 three{0xC000000000000000, 0x4000};
constexpr Ext80 positiveZero{0, 0};
constexpr Ext80 negativeZero{0, 0x8000};
constexpr Ext80 positiveInfinity{0x8000000000000000, 0x7FFF};
constexpr Ext80 negativeInfinity{0x8000000000000000, 0xFFFF};
// Expected from invalid operations that have no NaN operand to pass on, such as 0/0 or inf-inf.
// The sign bit is part of the expected pattern.
constexpr Ext80 realIndefinite{0xC000000000000000, 0xFFFF};
constexpr Ext80 largest{0xFFFFFFFFFFFFFFFF, 0x7FFE};
constexpr Ext80 smallestNormal{0x8000000000000000, 0x0001};
constexpr Ext80 smallestDenormal{1, 0};
constexpr Ext80 quietNaN{0xC000000000001234, 0x7FFF};
// Bit 62 is clear, which makes it signalling; quieting sets that bit and turns 0x8000000000005678
// into 0xC000000000005678. The payload differs from quietNaN's so that a result shows which
// operand it came from.
constexpr Ext80 signallingNaN{0x8000000000005678, 0x7FFF};
constexpr Ext80 half{0x8000000000000000, 0x3FFE};
constexpr Ext80 two{0x8000000000000000, 0x4000};
constexpr Ext80 twoAndAHalf{0xA000000000000000, 0x4000};
constexpr Ext80 minusTwoAndAHalf{0xA000000000000000, 0xC000};
constexpr Ext80 minusThree{0xC000000000000000, 0xC000};
constexpr Ext80 minusTwo{0x8000000000000000, 0xC000};
// 1 + 2^-63, then three quarters and a little over a half of that last bit.
constexpr Ext80 oneAndAnUlp{0x8000000000000001, 0x3FFF};
constexpr Ext80 threeQuarterUlp{0xC000000000000000, 0x3FFF - 64};
constexpr Ext80 halfUlpAndABit{0x8000000000000001, 0x3FFF - 64};
// 0x4080 - 0x3FFF is 129, so the value is at least 2^129 and lies beyond the binary32 range, which
// ends just below 2^128.
constexpr Ext80 oneE39{0xBC143FA4E250EB31, 0x4080};

constexpr unsigned IE = invalidFault, DE = denormalFault, ZE = divideByZeroFault, OE = overflowFault,
                   UE = underflowFault, PE = inexactFault;

constexpr Rounding N = Rounding::nearest, D = Rounding::down, U = Rounding::up, Z = Rounding::towardZero;

struct Implementation {
  const char* name;
  const ExtendedArithmetic* arithmetic;
};

// The software entry is unconditional, so the list is never empty. The coprocessor pointer is null
// on a host without the unit and must be filtered out here, because the fixture dereferences
// whatever it is given.
static std::vector<Implementation> implementations() {
  std::vector<Implementation> all{{"software", &softwareArithmetic}};
  if (coprocessorArithmetic) all.push_back({"coprocessor", coprocessorArithmetic});
  return all;
}

class ArithmeticTest : public testing::TestWithParam<Implementation> {
 protected:
  const ExtendedArithmetic& m = *GetParam().arithmetic;
};

struct BinaryCase {
  const char* what;
  // Points to a member of ExtendedArithmetic that is itself a function pointer. A row therefore
  // names an operation without choosing an implementation, and (m.*c.op) fetches the function from
  // the table under test.
  Ext80 (*const ExtendedArithmetic::*op)(Ext80, Ext80, Rounding, unsigned&);
  Ext80 a, b;
  Rounding r;
  Ext80 expected;
  unsigned flags;
};

TEST_P(ArithmeticTest, BasicOperationsGiveKnownBitsAndFaults) {
  // 1/3 is 1.0101... times 2^-2, hence exponent 0x3FFD. The bits past the 64th are above a half,
  // so nearest ends in AB while down ends in AA; for -1/3, up also drops them. Halving the
  // smallest normal is exact and raises nothing, whereas halving the smallest denormal is a tie
  // that goes to the even zero and reports underflow and inexact.
  const BinaryCase cases[] = {
      {"1/3 nearest", &ExtendedArithmetic::divide, one, three, N, {0xAAAAAAAAAAAAAAAB, 0x3FFD}, PE},
      {"1/3 down", &ExtendedArithmetic::divide, one, three, D, {0xAAAAAAAAAAAAAAAA, 0x3FFD}, PE},
      {"-1/3 up", &ExtendedArithmetic::divide, minusOne, three, U, {0xAAAAAAAAAAAAAAAA, 0xBFFD}, PE},
      {"0/0", &ExtendedArithmetic::divide, positiveZero, positiveZero, N, realIndefinite, IE},
      {"1/0", &ExtendedArithmetic::divide, one, positiveZero, N, positiveInfinity, ZE},
      {"-1/+0", &ExtendedArithmetic::divide, minusOne, positiveZero, Z, negativeInfinity, ZE},
      {"inf-inf", &ExtendedArithmetic::subtract, positiveInfinity, positiveInfinity, N, realIndefinite, IE},
      {"0*inf", &ExtendedArithmetic::multiply, positiveZero, negativeInfinity, N, realIndefinite, IE},
      {"max*2 nearest", &ExtendedArithmetic::multiply, largest, two, N, positiveInfinity, OE | PE},
      {"max*2 toward zero", &ExtendedArithmetic::multiply, largest, two, Z, largest, OE | PE},
      {"max+max down", &ExtendedArithmetic::add, largest, largest, D, largest, OE | PE},
      {"min normal/2 exact",
       &ExtendedArithmetic::multiply,
       smallestNormal,
       half,
       N,
       {0x4000000000000000, 0},
       0},
      {"min denormal/2 tie", &ExtendedArithmetic::multiply, smallestDenormal, half, N, positiveZero,
       DE | UE | PE},
      {"min denormal/2 up", &ExtendedArithmetic::multiply, smallestDenormal, half, U, smallestDenormal,
       DE | UE | PE},
      {"1-1 down", &ExtendedArithmetic::subtract, one, one, D, negativeZero, 0},
      {"1-1 nearest", &ExtendedArithmetic::subtract, one, one, N, positiveZero, 0},
      {"1+2^-64 tie", &ExtendedArithmetic::add, one, {0x8000000000000000, 0x3FFF - 64}, N, one, PE},
      {"1+3*2^-65 above the tie", &ExtendedArithmetic::add, one, threeQuarterUlp, N, oneAndAnUlp, PE},
      // The bit that lifts it above the tie is shifted out by the alignment.
      {"1+(2^-64+2^-127) above the tie", &ExtendedArithmetic::add, one, halfUlpAndABit, N, oneAndAnUlp, PE},
      {"SNaN+1", &ExtendedArithmetic::add, signallingNaN, one, N, {0xC000000000005678, 0x7FFF}, IE},
      {"1*QNaN", &ExtendedArithmetic::multiply, one, quietNaN, N, quietNaN, 0},
      {"SNaN+QNaN", &ExtendedArithmetic::add, signallingNaN, quietNaN, N, quietNaN, IE},
  };
  for (const BinaryCase& c : cases) {
    unsigned flags = 0;
    Ext80 got = (m.*c.op)(c.a, c.b, c.r, flags);
    // Exponent and significand are compared separately, so a failure shows which half is wrong.
    EXPECT_EQ(got.signExponent, c.expected.signExponent) << c.what;
    EXPECT_EQ(got.significand, c.expected.significand) << c.what;
    EXPECT_EQ(flags, c.flags) << c.what;
  }
}

// Each input has a fraction, so inexact is the one flag expected throughout. Nearest takes 2.5 to
// the even 2, not to 3.
TEST_P(ArithmeticTest, RoundToIntegralOfHalvesFollowsEachDirection) {
  struct {
    Ext80 a;
    Rounding r;
    Ext80 expected;
  } const cases[] = {
      {twoAndAHalf, N, two},
      {twoAndAHalf, D, two},
      {twoAndAHalf, U, three},
      {twoAndAHalf, Z, two},
      {minusTwoAndAHalf, N, minusTwo},
      {minusTwoAndAHalf, D, minusThree},
      {minusTwoAndAHalf, U, minusTwo},
      {minusTwoAndAHalf, Z, minusTwo},
      {{0xC000000000000000, 0xBFFD}, U, negativeZero},  // -0.375 keeps its sign
  };
  for (const auto& c : cases) {
    unsigned flags = 0;
    Ext80 got = m.roundToIntegral(c.a, c.r, flags);
    EXPECT_EQ(got, c.expected) << "direction " << unsigned(c.r);
    EXPECT_EQ(flags, PE);
  }
}

TEST_P(ArithmeticTest, ToIntegerRoundsThenChecksTheRange) {
  struct {
    Ext80 a;
    Rounding r;
    int bits;
    // For NaN, infinity or an out-of-range value this is the most negative integer of the
    // requested width, sign-extended to 64 bits, with IE and no PE. Since -2^63 legitimately
    // converts to the same bits, only the flags tell the two apart.
    int64_t expected;
    unsigned flags;
  } const cases[] = {
      {{0xFFFF000000000000, 0x400D}, N, 16, -32768, IE},     // 32767.5
      {{0xFFFF000000000000, 0x400D}, Z, 16, 32767, PE},      // 32767.5
      {{0x8000800000000000, 0xC00E}, N, 16, -32768, PE},     // -32768.5
      {{0x8000800000000000, 0xC00E}, D, 16, -32768, IE},     // -32768.5
      {{0x8000000000000000, 0x401E}, N, 32, INT32_MIN, IE},  // 2^31
      {{0x8000000000000000, 0xC03E}, N, 64, INT64_MIN, 0},   // -2^63
      {twoAndAHalf, U, 64, 3, PE},
      {quietNaN, N, 32, INT32_MIN, IE},
      {negativeInfinity, N, 16, -32768, IE},
  };
  // The range applies to the rounded value: 32767.5 to nearest becomes the even 32768 and fails in
  // 16 bits, but toward zero gives 32767. Likewise -32768.5 fits to nearest and fails when rounded
  // down to -32769.
  for (const auto& c : cases) {
    unsigned flags = 0;
    EXPECT_EQ(m.toInteger(c.a, c.r, c.bits, flags), c.expected);
    EXPECT_EQ(flags, c.flags);
  }
}

TEST_P(ArithmeticTest, NarrowAndWideFormatsConvertWithTheirFaults) {
  unsigned flags = 0;
  EXPECT_EQ(m.fromBinary32(0x3DCCCCCD, flags), (Ext80{0xCCCCCD0000000000, 0x3FFB}));
  EXPECT_EQ(flags, 0u) << "widening float 0.1 is exact";
  flags = 0;
  EXPECT_EQ(m.fromBinary32(0x7F800001, flags), (Ext80{0xC000010000000000, 0x7FFF}));
  EXPECT_EQ(flags, IE) << "a signalling NaN is quieted";
  flags = 0;
  // The smallest binary64 denormal, 2^-1074, becomes a normal number here because the exponent
  // range is wider. DE still reports that the source was denormal.
  EXPECT_EQ(m.fromBinary64(0x0000000000000001, flags), (Ext80{0x8000000000000000, 0x3FFF - 1074}));
  EXPECT_EQ(flags, DE);
  flags = 0;
  EXPECT_EQ(m.toBinary32(oneE39, N, flags), 0x7F800000u);
  EXPECT_EQ(flags, OE | PE);
  flags = 0;
  // The direction decides what overflow delivers: infinity to nearest, the largest finite float
  // toward zero. The flags are the same.
  EXPECT_EQ(m.toBinary32(oneE39, Z, flags), 0x7F7FFFFFu);
  EXPECT_EQ(flags, OE | PE);
  flags = 0;
  // Narrowing to 53 bits drops the low 11, here 0x2AB, which is below the half of 0x400, so the
  // kept bits stay unchanged.
  EXPECT_EQ(m.toBinary64(Ext80{0xAAAAAAAAAAAAAAAB, 0x3FFD}, N, flags), 0x3FD5555555555555u);
  EXPECT_EQ(flags, PE);
  flags = 0;
  EXPECT_EQ(m.toBinary64(smallestNormal, U, flags), 1u) << "far below the double range";
  EXPECT_EQ(flags, UE | PE);
  EXPECT_EQ(m.fromInteger(-3), minusThree);
  // The magnitude 2^63 does not fit in int64_t, so a plain signed negation would overflow. A
  // 64-bit significand holds every int64_t exactly, which is why fromInteger takes neither a
  // direction nor flags.
  EXPECT_EQ(m.fromInteger(INT64_MIN), (Ext80{0x8000000000000000, 0xC03E}));
}

// Even a quiet NaN raises IE in this comparison. A denormal operand raises DE although the order
// is still determined, and zeros of opposite sign are equal.
TEST_P(ArithmeticTest, CompareOrdersZerosInfinitiesAndNaNs) {
  struct {
    Ext80 a, b;
    Ordering expected;
    unsigned flags;
  } const cases[] = {
      {negativeZero, positiveZero, Ordering::equal, 0},  {minusOne, smallestDenormal, Ordering::less, DE},
      {positiveInfinity, largest, Ordering::greater, 0}, {quietNaN, one, Ordering::unordered, IE},
      {one, signallingNaN, Ordering::unordered, IE},
  };
  for (const auto& c : cases) {
    unsigned flags = 0;
    EXPECT_EQ(m.compare(c.a, c.b, flags), c.expected);
    EXPECT_EQ(flags, c.flags);
  }
}

// The lambda's text becomes the suffix of each test name, so GoogleTest needs it to be unique and
// limited to letters, digits and underscores. Any new entry in implementations() must keep to
// that.
INSTANTIATE_TEST_SUITE_P(BothUnits, ArithmeticTest, testing::ValuesIn(implementations()),
                         [](const auto& unit) { return std::string(unit.param.name); });
