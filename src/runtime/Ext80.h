#pragma once
#include <cstdint>

// The 80-bit extended format exactly as the co-processor keeps it in memory:
// a 64-bit significand with an explicit integer bit, then sign and exponent.
struct Ext80 {
  uint64_t significand = 0;
  uint16_t signExponent = 0;
  friend bool operator==(const Ext80&, const Ext80&) = default;
};

// Fault flags, the same bits as the co-processor's status word.
enum FaultFlag : unsigned {
  invalidFault = 0x01,
  denormalFault = 0x02,
  divideByZeroFault = 0x04,
  overflowFault = 0x08,
  underflowFault = 0x10,
  inexactFault = 0x20,
};

// Rounding directions in the order of the co-processor's control word.
enum class Rounding : unsigned { nearest = 0, down = 1, up = 2, towardZero = 3 };

enum class Ordering { less, equal, greater, unordered };

// One implementation of the working format. Every operation rounds under the
// given direction with the full 64-bit precision and ORs its faults into flags.
struct ExtendedArithmetic {
  Ext80 (*add)(Ext80 a, Ext80 b, Rounding r, unsigned& flags);
  Ext80 (*subtract)(Ext80 a, Ext80 b, Rounding r, unsigned& flags);
  Ext80 (*multiply)(Ext80 a, Ext80 b, Rounding r, unsigned& flags);
  Ext80 (*divide)(Ext80 a, Ext80 b, Rounding r, unsigned& flags);
  // Ordered comparison: a NaN operand gives unordered and the invalid fault.
  Ordering (*compare)(Ext80 a, Ext80 b, unsigned& flags);
  // Round to an integral value in the working format.
  Ext80 (*roundToIntegral)(Ext80 a, Rounding r, unsigned& flags);
  // Store as a signed integer of 16, 32 or 64 bits; out of range or NaN gives
  // the invalid fault and the integer indefinite (the most negative value).
  int64_t (*toInteger)(Ext80 a, Rounding r, int bits, unsigned& flags);
  Ext80 (*fromInteger)(int64_t v);
  Ext80 (*fromBinary32)(uint32_t bits, unsigned& flags);
  Ext80 (*fromBinary64)(uint64_t bits, unsigned& flags);
  uint32_t (*toBinary32)(Ext80 a, Rounding r, unsigned& flags);
  uint64_t (*toBinary64)(Ext80 a, Rounding r, unsigned& flags);
};

extern const ExtendedArithmetic softwareArithmetic;
// Null where the host has no x87-format long double.
extern const ExtendedArithmetic* const coprocessorArithmetic;
